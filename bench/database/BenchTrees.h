#pragma once

// Generated databases for the database benchmarks: the same made-up game data
// as a node tree, as database text and as JSON. Items carry five parameters
// (an int, a real, a string, a vector and a bool) under groups of sets, the
// shape and the value kinds of the game's own data. Everything depends only
// on the arguments.

#include "database/DBManager.h"
#include "database/DBNode.h"

#include <cstdio>
#include <string>

namespace vost::bench {

/// The shape: `groups` groups of `sets` sets of `items` items.
struct STreeShape {
  u32 groups;
  u32 sets;
  u32 items;

  u32 NodeCount() const { return groups + groups * sets + groups * sets * items; }
};

/// The parameters of item `i`.
struct SItem {
  explicit SItem(u32 i) : count(static_cast<i32>(i % 977)), speed(0.25f * static_cast<float>(i % 61)) {
    label = "door_" + std::to_string(i % 1000);
    pos[0] = static_cast<float>(i % 17);
    pos[1] = static_cast<float>(i % 5) * 0.5f;
    pos[2] = -static_cast<float>(i % 11);
    on = i % 3 == 0;
  }
  i32 count;
  float speed;
  std::string label;
  float pos[3];
  bool on;
};

inline CDBNodePtr AddNode(const CDBNodePtr& parent, const std::string& name) {
  CDBNodePtr child(new CDBNode());
  child.GetNode()->SetName(name.c_str());
  parent.GetNode()->AttachChild(child);
  return child;
}

/// Fills the root of `database` with the tree of `shape`.
inline void BuildTree(CDBManager& database, const STreeShape& shape) {
  u32 item = 0;
  for (u32 g = 0; g < shape.groups; ++g) {
    const CDBNodePtr group = AddNode(database.GetRoot(), "group_" + std::to_string(g));
    group->SetI32("index", static_cast<i32>(g));
    group->SetString("title", ("Group " + std::to_string(g)).c_str());
    for (u32 s = 0; s < shape.sets; ++s) {
      const CDBNodePtr set = AddNode(group, "set_" + std::to_string(s));
      set->SetI32("index", static_cast<i32>(s));
      set->SetReal("weight", 1.5f);
      for (u32 i = 0; i < shape.items; ++i, ++item) {
        const CDBNodePtr node = AddNode(set, "item_" + std::to_string(i));
        const SItem values(item);
        node->SetI32("count", values.count);
        node->SetReal("speed", values.speed);
        node->SetString("label", values.label.c_str());
        node->SetVec3("pos", Vec3{values.pos[0], values.pos[1], values.pos[2]});
        node->SetBool("on", values.on);
      }
    }
  }
}

/// The tree of `shape` as database text.
inline std::string TreeText(const STreeShape& shape) {
  std::string text;
  char line[256];
  u32 item = 0;
  for (u32 g = 0; g < shape.groups; ++g) {
    text += "group_" + std::to_string(g) + "\n{\n\tint index = " + std::to_string(g) + "\n\tstring title = \"Group " +
            std::to_string(g) + "\"\n";
    for (u32 s = 0; s < shape.sets; ++s) {
      text +=
          "\tset_" + std::to_string(s) + "\n\t{\n\t\tint index = " + std::to_string(s) + "\n\t\treal weight = 1.5\n";
      for (u32 i = 0; i < shape.items; ++i, ++item) {
        const SItem v(item);
        std::snprintf(line, sizeof line,
                      "\t\titem_%u\n\t\t{\n\t\t\tint count = %d\n\t\t\treal speed = %g\n\t\t\tstring label = \"%s\"\n"
                      "\t\t\tvec3 pos = %g, %g, %g\n\t\t\tbool on = %s\n\t\t}\n",
                      i, v.count, v.speed, v.label.c_str(), v.pos[0], v.pos[1], v.pos[2], v.on ? "true" : "false");
        text += line;
      }
      text += "\t}\n";
    }
    text += "}\n";
  }
  return text;
}

/// The same content as JSON: one object per node, parameters as members.
inline std::string TreeJson(const STreeShape& shape) {
  std::string text = "{\n";
  char line[256];
  u32 item = 0;
  for (u32 g = 0; g < shape.groups; ++g) {
    text += "\"group_" + std::to_string(g) + "\": {\n\t\"index\": " + std::to_string(g) + ",\n\t\"title\": \"Group " +
            std::to_string(g) + "\"";
    for (u32 s = 0; s < shape.sets; ++s) {
      text +=
          ",\n\t\"set_" + std::to_string(s) + "\": {\n\t\t\"index\": " + std::to_string(s) + ",\n\t\t\"weight\": 1.5";
      for (u32 i = 0; i < shape.items; ++i, ++item) {
        const SItem v(item);
        std::snprintf(line, sizeof line,
                      ",\n\t\t\"item_%u\": {\n\t\t\t\"count\": %d,\n\t\t\t\"speed\": %g,\n\t\t\t\"label\": \"%s\",\n"
                      "\t\t\t\"pos\": [%g, %g, %g],\n\t\t\t\"on\": %s\n\t\t}",
                      i, v.count, v.speed, v.label.c_str(), v.pos[0], v.pos[1], v.pos[2], v.on ? "true" : "false");
        text += line;
      }
      text += "\n\t}";
    }
    text += g + 1 < shape.groups ? "\n},\n" : "\n}\n";
  }
  return text + "}\n";
}

}  // namespace vost::bench

#pragma once

// Generated databases for the database benchmarks: the same made-up game data
// as a node tree, as database text and as JSON. Items lie under groups of
// sets, the shape of the game's own data, and carry its mix: five parameters
// each (an int, a real, a string, a vector and a bool), on some items a uint,
// a vec2 or a colour more, every sixth item a stats node ("node_greater")
// and every seventh a nested "anim" node of two parameters. Everything
// depends only on the arguments.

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

  u32 ItemCount() const { return groups * sets * items; }
  /// Every node below the root: groups, sets, items and their anim nodes.
  u32 NodeCount() const { return groups + groups * sets + ItemCount() + (ItemCount() + 6) / 7; }
};

/// The parameters of item `i`.
struct SItem {
  explicit SItem(u32 i)
      : count(static_cast<i32>(i % 977)),
        speed(0.25f * static_cast<float>(i % 61)),
        greater(i % 6 == 5),
        flags(i % 3 == 1),
        sized(i % 4 == 2),
        tinted(i % 5 == 3),
        animated(i % 7 == 0) {
    label = "door_" + std::to_string(i % 1000);
    pos[0] = static_cast<float>(i % 17);
    pos[1] = static_cast<float>(i % 5) * 0.5f;
    pos[2] = -static_cast<float>(i % 11);
    on = i % 3 == 0;
    flagBits = i * 7u % 4096u;
    frames = static_cast<i32>(i % 24 + 1);
  }
  i32 count;
  float speed;
  std::string label;
  float pos[3];
  bool on;
  bool greater;   // a stats node
  bool flags;     // uint flags
  bool sized;     // vec2 size = 1.5, 2
  bool tinted;    // rgb tint = 0.5, 0.25, 1
  bool animated;  // child anim { int frames, real rate = 12.5 }
  u32 flagBits;
  i32 frames;
};

inline CDBNodePtr AddNode(CDBManager& database, const CDBNodePtr& parent, const std::string& name,
                          const char* kind = "node") {
  CDBNodePtr child(database.CreateNode(kind, true));
  child.GetNode()->SetName(name.c_str());
  parent.GetNode()->AttachChild(child);
  return child;
}

inline void FillItem(CDBManager& database, const CDBNodePtr& node, const SItem& v) {
  node->SetI32("count", v.count);
  node->SetReal("speed", v.speed);
  node->SetString("label", v.label.c_str());
  node->SetVec3("pos", Vec3{v.pos[0], v.pos[1], v.pos[2]});
  node->SetBool("on", v.on);
  if (v.flags) node->SetUI32("flags", v.flagBits);
  if (v.sized) node->SetVec2("size", Vec2{1.5f, 2.0f});
  if (v.tinted) node->SetColor4("tint", Color4{1.0f, 0.5f, 0.25f, 1.0f});
  if (v.animated) {
    const CDBNodePtr anim = AddNode(database, node, "anim");
    anim->SetI32("frames", v.frames);
    anim->SetReal("rate", 12.5f);
  }
}

/// Fills the root of `database` with the tree of `shape`.
inline void BuildTree(CDBManager& database, const STreeShape& shape) {
  u32 item = 0;
  for (u32 g = 0; g < shape.groups; ++g) {
    const CDBNodePtr group = AddNode(database, database.GetRoot(), "group_" + std::to_string(g));
    group->SetI32("index", static_cast<i32>(g));
    group->SetString("title", ("Group " + std::to_string(g)).c_str());
    for (u32 s = 0; s < shape.sets; ++s) {
      const CDBNodePtr set = AddNode(database, group, "set_" + std::to_string(s));
      set->SetI32("index", static_cast<i32>(s));
      set->SetReal("weight", 1.5f);
      for (u32 i = 0; i < shape.items; ++i, ++item) {
        const SItem values(item);
        const char* kind = values.greater ? "node_greater" : "node";
        FillItem(database, AddNode(database, set, "item_" + std::to_string(i), kind), values);
      }
    }
  }
}

/// The tree of `shape` as database text.
inline std::string TreeText(const STreeShape& shape) {
  std::string text;
  char line[512];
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
                      "\t\t%sitem_%u\n\t\t{\n\t\t\tint count = %d\n\t\t\treal speed = %g\n\t\t\tstring label = \"%s\"\n"
                      "\t\t\tvec3 pos = %g, %g, %g\n\t\t\tbool on = %s\n",
                      v.greater ? "node_greater " : "", i, v.count, v.speed, v.label.c_str(), v.pos[0], v.pos[1],
                      v.pos[2], v.on ? "true" : "false");
        text += line;
        if (v.flags) text += "\t\t\tuint flags = " + std::to_string(v.flagBits) + "\n";
        if (v.sized) text += "\t\t\tvec2 size = 1.5, 2\n";
        if (v.tinted) text += "\t\t\trgb tint = 0.5, 0.25, 1\n";
        if (v.animated) {
          text += "\t\t\tanim\n\t\t\t{\n\t\t\t\tint frames = " + std::to_string(v.frames) +
                  "\n\t\t\t\treal rate = 12.5\n\t\t\t}\n";
        }
        text += "\t\t}\n";
      }
      text += "\t}\n";
    }
    text += "}\n";
  }
  return text;
}

/// The same content as JSON: one object per node, parameters as members, a
/// stats node's kind as the member "kind".
inline std::string TreeJson(const STreeShape& shape) {
  std::string text = "{\n";
  char line[512];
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
                      ",\n\t\t\"item_%u\": {\n%s\t\t\t\"count\": %d,\n\t\t\t\"speed\": %g,\n\t\t\t\"label\": \"%s\",\n"
                      "\t\t\t\"pos\": [%g, %g, %g],\n\t\t\t\"on\": %s",
                      i, v.greater ? "\t\t\t\"kind\": \"node_greater\",\n" : "", v.count, v.speed, v.label.c_str(),
                      v.pos[0], v.pos[1], v.pos[2], v.on ? "true" : "false");
        text += line;
        if (v.flags) text += ",\n\t\t\t\"flags\": " + std::to_string(v.flagBits);
        if (v.sized) text += ",\n\t\t\t\"size\": [1.5, 2]";
        if (v.tinted) text += ",\n\t\t\t\"tint\": [0.5, 0.25, 1]";
        if (v.animated) {
          text += ",\n\t\t\t\"anim\": {\n\t\t\t\t\"frames\": " + std::to_string(v.frames) +
                  ",\n\t\t\t\t\"rate\": 12.5\n\t\t\t}";
        }
        text += "\n\t\t}";
      }
      text += "\n\t}";
    }
    text += g + 1 < shape.groups ? "\n},\n" : "\n}\n";
  }
  return text + "}\n";
}

/// Groups of ten sets of `items` items, as many groups as make about `bytes`
/// of what `measure` gives for a shape (text, JSON, an object file), which
/// grows in step with the groups.
template <typename Measure>
STreeShape ShapeOfSize(double bytes, u32 items, Measure measure) {
  const STreeShape one{1, 10, items};
  const double perGroup = static_cast<double>(measure(one));
  const double groups = bytes / perGroup;
  return STreeShape{groups < 1 ? 1u : static_cast<u32>(groups + 0.5), 10, items};
}

}  // namespace vost::bench

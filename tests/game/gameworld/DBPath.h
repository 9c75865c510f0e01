#pragma once

// The test worlds' way to a node by dotted path, shared by the level and
// instance fixtures.

#include "database/DBNodePtr.h"

#include <string>

namespace vost::test {

/// The node at the dotted `path` below `root`, each missing step made a plain
/// node of its name. Found by name even where a step is a kind name
/// ("plate"): GetOrAddChild would add an unnamed node of that kind.
inline CDBNodePtr FindOrMakePath(CDBNodePtr root, const char* path) {
  CDBNodePtr node = root;
  std::string rest(path);
  while (!rest.empty()) {
    const size_t dot = rest.find('.');
    node = node.FindOrCreateChild("node", rest.substr(0, dot).c_str());
    rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
  }
  return node;
}

}  // namespace vost::test

#pragma once

// The UI library's tests: a database that knows the engine's kinds and the
// UI data kinds, with the UI data of data/ui.hxx (or another source of
// data/) read in, and the helpers that read its nodes.

#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileDevice.h"
#include "kinds/EngineDBKinds.h"
#include "ui/UINodeKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {

struct SUIData {
  explicit SUIData(const char* source = "ui.hxx") {
    RegisterEngineDBKinds();
    m_pDatabase = new CDBManager();
    RegisterUINodeKinds(*m_pDatabase);
    m_pDatabase->SetFileSystem(&m_Files);
    EXPECT_TRUE(m_pDatabase->LoadFile(source, m_pDatabase->GetRoot()));
    m_pDatabase->SetFileSystem(nullptr);
  }
  ~SUIData() {
    delete m_pDatabase;
    CDBKindRegistry::Clear();
  }
  SUIData(const SUIData&) = delete;
  SUIData& operator=(const SUIData&) = delete;

  /// The node at `path` below "/ui" ("popups.three").
  CDBNodePtr Node(const char* path) const {
    return m_pDatabase->GetRoot().ResolveString(String((std::string("/ui.") + path).c_str()));
  }
  template <typename T>
  T* As(const char* path) const {
    T* node = KindCast<T>(Node(path).GetNode());
    EXPECT_NE(node, nullptr) << path;
    return node;
  }

  CFileDevice m_Files{VOST_TEST_DATA_DIR, nullptr};
  CDBManager* m_pDatabase = nullptr;
};

/// "name=value" of every parameter of `node`, in order.
inline std::vector<std::string> Params(const CDBNodePtr& node) {
  std::vector<std::string> params;
  for (u32 i = 0; i < node.GetParamCount(); ++i) {
    params.push_back(std::string(node->GetNameAt(i)) + "=" + node.GetParamTextAt(i, String("?")).GetCStr());
  }
  return params;
}

}  // namespace vost::test

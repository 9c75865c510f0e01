#pragma once

// A game database with a language list ("/platform.language"), a lexicon
// ("/game.ui.lexicon") and the values it points at ("/game.values"), locale
// files written as compiled object files into a scratch data folder, and a
// locale manager reading from that folder, registered as the global one.

#include "../foundation/ExternalTool.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileDevice.h"
#include "files/LocaleManager.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vost::test {

using Texts = std::vector<std::pair<std::string, std::string>>;

inline std::u16string Wide(const StringW& s) { return std::u16string(s.GetCStr(), size_t(s.GetLength())); }
inline std::u16string Wide(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

/// A new plain node `name` attached last under `parent`.
inline CDBNodePtr AddNode(const CDBNodePtr& parent, const char* name) {
  CDBNodePtr child(new CDBNode());
  child.GetNode()->SetName(name);
  parent.GetNode()->AttachChild(child);
  return child;
}

struct SLocaleFixture {
  ScratchDir dir;
  CFileDevice device{dir.GetPath().c_str(), nullptr};
  CFileDevice writer{nullptr, dir.GetPath().c_str()};
  CDBManager db;
  CDBNodePtr languages;
  CDBNodePtr lexicon;
  CDBNodePtr values;
  CLocaleManager locale;

  SLocaleFixture() {
    writer.SetRootKind(CFileDevice::kRootDocuments);
    CDBNodePtr game = AddNode(db.GetRoot(), "game");
    languages = AddNode(AddNode(db.GetRoot(), "platform"), "language");
    lexicon = AddNode(AddNode(game, "ui"), "lexicon");
    values = AddNode(game, "values");
    locale.SetFileSystem(&device);
    CLocaleManager::SetInstance(&locale);
  }

  /// Writes the locale file `name`: a root holding "strings" with one child
  /// per text (id, data), or no "strings" at all.
  void PutLocale(const std::string& name, const Texts& texts, bool withStrings = true) {
    CDBNodePtr root(new CDBNode());
    root.GetNode()->SetName("anything");
    if (withStrings) {
      CDBNodePtr strings = AddNode(root, "strings");
      for (size_t i = 0; i < texts.size(); ++i) {
        CDBNodePtr text = AddNode(strings, ("s" + std::to_string(i)).c_str());
        text->SetString("id", texts[i].first.c_str());
        text->SetString("data", texts[i].second.c_str());
      }
    }
    TSmartPtr<IFile> file = writer.DeviceOpenDBWrite(name.c_str());
    ASSERT_TRUE(file);
    ASSERT_TRUE(db.WriteNode(file->GetStream(), root));
  }

  /// A language node; empty texts leave the parameter out.
  CDBNodePtr AddLanguage(const char* name, const char* file, const char* display = "", const char* ascii = "") {
    CDBNodePtr node = AddNode(languages, name);
    node->SetString("file", file);
    if (*display) node->SetString("name", display);
    if (*ascii) node->SetString("ascii_name", ascii);
    return node;
  }

  /// A lexicon entry `name` for "/game.values.<param>".
  void AddEntry(const char* name, const char* param, const char* format = nullptr) {
    CDBNodePtr entry = AddNode(lexicon, name);
    entry->SetString("url", (std::string("/game.values.") + param).c_str());
    if (format) entry->SetString("format", format);
  }

  /// English ("en.qvb") and German ("de.qvb") with the given texts, read in.
  void SetUpTwoLanguages(const Texts& english, const Texts& german) {
    PutLocale("en.qvb", english);
    PutLocale("de.qvb", german);
    AddLanguage("en", "en.qvb", "English");
    AddLanguage("de", "de.qvb", "Deutsch");
    ASSERT_TRUE(locale.Init(languages, lexicon));
  }
};

}  // namespace vost::test

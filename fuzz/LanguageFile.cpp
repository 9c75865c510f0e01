// Fuzz target: a language's locale file read and compiled by the locale
// manager (CLocaleManager::SetLanguage), and localised text templates with
// their placeholders and nested localised strings.
//
// Input: one mode byte, then the rest. With bit 0 clear, the rest is the
// locale file "en.qvb" (a compiled database file) that selecting the language
// reads; every text in it is then rendered by id, as a localised string and
// through the "LOCSTRING" variable that names it. With bit 0 set, four bytes
// give the integer value and four the real value the variables show, and the
// rest is one text (UTF-8) compiled as a template and rendered. The lexicon
// binds a variable of every format kind, one of them a localised string whose
// id is a value the texts may name, themselves included. Beyond not crashing,
// it checks that:
// - every rendering fits a string;
// - a file that loads becomes the current language's table, and one that
//   does not changes nothing;
// - nothing allocated is kept once the manager and database are gone.

#include "common/FuzzCheck.h"
#include "common/MemoryDevice.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/LocString.h"
#include "files/LocaleFile.h"
#include "files/LocaleManager.h"
#include "files/TextTemplate.h"
#include "foundation/Memory.h"
#include "foundation/TextEncoding.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace vost;
using vost::fuzz::Check;
using vost::fuzz::CMemoryDevice;

namespace {

CDBNodePtr AddNode(const CDBNodePtr& parent, const char* name) {
  CDBNodePtr child(new CDBNode());
  child.GetNode()->SetName(name);
  parent.GetNode()->AttachChild(child);
  return child;
}

/// The game's side: values, the lexicon that names them, one language.
struct SWorld {
  CDBManager db;
  CDBNodePtr values;
  CDBNodePtr languages;
  CDBNodePtr lexicon;

  SWorld() {
    const CDBNodePtr game = AddNode(db.GetRoot(), "game");
    values = AddNode(game, "values");
    lexicon = AddNode(AddNode(game, "ui"), "lexicon");
    languages = AddNode(AddNode(db.GetRoot(), "platform"), "language");
    values->SetI32("count", 1234);
    values->SetReal("ratio", 2.5f);
    values->SetString("nested", "title");
    values->SetString("name", "Gorran");
    static constexpr const char* kEntries[][3] = {
        {"count", "count", ""},
        {"money", "count", "CURRENCY"},
        {"cash", "count", "CURRENCY_NOPREFIX"},
        {"clock", "count", "TIME_HHMMSS"},
        {"lap", "ratio", "TIME_MMSSMS"},
        {"d0", "ratio", "DECIMAL_0"},
        {"d2", "ratio", "DECIMAL_2"},
        {"nested", "nested", "LOCSTRING"},
        {"name", "name", ""},
    };
    for (const auto& entry : kEntries) {
      const CDBNodePtr node = AddNode(lexicon, entry[0]);
      node->SetString("url", (String("/game.values.") + entry[1]).GetCStr());
      if (*entry[2]) node->SetString("format", entry[2]);
    }
    const CDBNodePtr english = AddNode(languages, "en");
    english->SetString("file", "en.qvb");
  }
};

void CheckFits(const StringW& text) { Check(text.GetLength() <= StringW::kMaxLength); }

void RenderFile(SWorld& world, CLocaleManager& locale, CMemoryDevice& device) {
  const bool selected = locale.SetLanguage(String("en"), true);
  CLocaleFile file;
  Check(selected == file.Load(&device, "en.qvb"));
  if (!selected) {
    Check(locale.GetRevision() == 0 && !locale.GetCurrentLanguage());
    return;
  }
  Check(locale.GetRevision() == 1);
  // At most a few hundred texts: each rendering may nest others.
  for (u32 i = 0; i < file.GetCount() && i < 300; ++i) {
    const String& id = file.GetId(i);
    u32 revision = 0;
    if (CTextTemplate* text = locale.Lookup(id.GetCStr(), revision)) {
      StringW out;
      text->Render(out);
      CheckFits(out);
    }
    CLocString localised(id);
    CheckFits(localised.ToString());
    world.values->SetString("nested", id.GetCStr());
    const TSmartPtr<CTextVariable> nested = locale.GetVariable("nested");
    Check(nested != nullptr);
    StringW out;
    nested->Render(out);
    CheckFits(out);
  }
}

void RenderTemplate(SWorld& world, CLocaleManager& locale, const u8* data, size_t size) {
  if (size < 8) return;
  i32 count;
  float ratio;
  std::memcpy(&count, data, 4);
  std::memcpy(&ratio, data + 4, 4);
  world.values->SetI32("count", count);
  world.values->SetReal("ratio", ratio);
  const char* utf8 = reinterpret_cast<const char*>(data + 8);
  const i32 bytes = static_cast<i32>(size - 8);
  std::vector<char16_t> units(static_cast<size_t>(bytes) + 2);
  const i32 n = StrToWide(units.data(), bytes + 2, utf8, bytes);
  const TSmartPtr<CTextTemplate> text(new CTextTemplate(StringW(units.data(), n), locale));
  StringW out;
  text->Render(out);
  CheckFits(out);
}

void Run(const u8* data, size_t size) {
  SWorld world;
  CMemoryDevice device;
  CLocaleManager locale;
  locale.SetFileSystem(&device);
  CLocaleManager::SetInstance(&locale);
  Check(locale.Init(world.languages, world.lexicon));
  if (data[0] & 1) {
    // A table of its own for the nested strings to find.
    device.m_Files["en.qvb"].clear();
    RenderTemplate(world, locale, data + 1, size - 1);
  } else {
    device.m_Files["en.qvb"].assign(data + 1, data + size);
    RenderFile(world, locale, device);
  }
  CLocaleManager::SetInstance(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // The first rendering makes objects kept for the process (the shared empty
  // texts, the fallback number format): made before counting.
  static const bool warm = [] {
    static const u8 kText[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, '{', 'm', 'o', 'n', 'e', 'y', '}', '{', 'd', '2', '}'};
    Run(kText, sizeof kText);
    return true;
  }();
  (void)warm;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}

// Seeds of the targets that read the small files and texts around the
// database: preferences, cloud folder, device identifier, console lines,
// language files and text templates, trusted database loading, versions and
// wide text. Each is made with the engine's own writer of that input.

#include "Seeds.h"
#include "common/FuzzPlatform.h"
#include "common/MemoryDevice.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "foundation/Log.h"
#include "foundation/MemoryStream.h"
#include "foundation/TextEncoding.h"
#include "foundation/Version.h"
#include "platform/linux/LinuxPreferences.h"
#include "saves/AppSave.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vost::fuzz {

namespace {

using Bytes = std::vector<u8>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Contents(const CMemoryStream& stream) { return Bytes(stream.GetData(), stream.GetData() + stream.GetLength()); }

/// Keeps what is logged.
class CTextLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    m_Text += buffer;
  }
  std::string m_Text;
};

CDBNodePtr AddNode(const CDBNodePtr& parent, const char* name) {
  CDBNodePtr child(new CDBNode());
  child.GetNode()->SetName(name);
  parent.GetNode()->AttachChild(child);
  return child;
}

Bytes Compiled(CDBManager& database, const CDBNodePtr& node) {
  CMemoryStream stream;
  database.WriteNode(&stream, node);
  return Contents(stream);
}

void MakePreferenceSeeds() {
  CMemoryDevice device;
  CLinuxPreferences preferences(&device);
  preferences.SetBool("ostrel.icloud.askuser", false);
  preferences.SetBool("ostrel.icloud.userallowed", true);
  preferences.Set("ostrel.icloud.lastsave", String("2024-05-01 10:00:00 UTC"));
  preferences.Set("ostrel.icloud.lastdevice", String("K\xC3\xBC\x63he"));
  preferences.Set("escapes", String("a\\b\nc\rd"));
  preferences.Set("empty", String());
  preferences.Save();
  SaveSeed("PreferencesFile", "written", device.m_Files[CLinuxPreferences::kFileName]);
}

void MakeDeviceIdSeeds() {
  // What the identifier's writer stores: the text and a line feed.
  const std::string id = kDeviceKeyText;
  SaveSeed("DeviceIdFile", "stored", Of(id + "\n"));
  SaveSeed("DeviceIdFile", "bare", Of(id));
  std::string lower = id;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  SaveSeed("DeviceIdFile", "lower-case", Of(lower + "\n"));
}

/// Database text, as a console user types it: the tour's lines, each ended
/// by a carriage return, with a typing slip mended by backspaces.
void MakeConsoleSeeds() {
  std::string typed;
  for (const char* c = TextTourSeed(); *c; ++c) typed += *c == '\n' ? '\r' : *c;
  typed += "print gamx\b\be\r";
  // Mode byte: reads of 7 bytes; reads of changing size; a long run of the
  // last byte that makes a line too long to keep.
  SaveSeed("ConsoleLines", "typed", Cat({{0x06}, Of(typed)}));
  SaveSeed("ConsoleLines", "typed-varied", Cat({{0x8B}, Of(typed)}));
  SaveSeed("ConsoleLines", "overlong", Cat({{0x7F}, Of("set a = 1\nset b = \"xx")}));
}

void MakeLanguageSeeds() {
  CDBManager database;
  CDBNodePtr root(new CDBNode());
  root.GetNode()->SetName("locale");
  const CDBNodePtr strings = AddNode(root, "strings");
  static constexpr const char* kTexts[][2] = {
      {"title", "Gorran"},
      {"score", "Score: {count} ({money}, {cash})"},
      {"times", "{clock} / {lap} at {d0} or {d2}"},
      {"nested", "[{nested}] {name}"},
      {"self", "again {nested}"},
      {"open", "left open {count"},
      {"braces", "no placeholders } here"},
      {"wide", "K\xC3\xBC\x63he \xE2\x98\x83 {unknown}{}"},
  };
  u32 n = 0;
  for (const auto& text : kTexts) {
    const CDBNodePtr node = AddNode(strings, ("s" + std::to_string(n++)).c_str());
    node->SetString("id", text[0]);
    node->SetString("data", text[1]);
  }
  SaveSeed("LanguageFile", "locale", Cat({{0x00}, Compiled(database, root)}));
  // Mode 1: the integer and real values, then one text.
  const Bytes values = {0x39, 0x30, 0x00, 0x00, 0x00, 0x00, 0x20, 0x40};  // 12345, 2.5
  SaveSeed("LanguageFile", "template", Cat({{0x01}, values, Of("{count}: {nested} {money} {clock} {lap} {d2}")}));
  const Bytes negative = {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xC0, 0xFF};  // INT_MAX, -NaN
  SaveSeed("LanguageFile", "template-extremes", Cat({{0x01}, negative, Of("{money}{cash}{clock}{lap}{d0}")}));
}

/// One record of the database-load target: the name's index, the length.
Bytes FileRecord(u8 index, const Bytes& bytes) {
  return Cat({{index, static_cast<u8>(bytes.size()), static_cast<u8>(bytes.size() >> 8)}, bytes});
}

void MakeDatabaseLoadSeeds() {
  CDBManager database;
  {
    CDBParser parser(&database);
    CStream stream(const_cast<char*>(TextTourSeed()), static_cast<u32>(std::strlen(TextTourSeed())), false);
    parser.ParseStream(&stream, 0, String("tour.hxx"));
  }
  CDBNodePtr data(new CDBNode());
  AddNode(data, "level")->SetI32("size", 3);
  AddNode(data, "music")->SetString("track", "theme");
  const Bytes compiled = Compiled(database, data);
  CTextLog exported;
  database.ExportText(database.GetRoot().ResolveChild("game"), &exported, true, false);

  // Names: 0 db/main.hxx, 1 db/more.hxx, 2 db/part.inl, 3 db/data.qvb,
  // 4 db/sub/deep.hxx. Mode bit 0 loads the folder.
  const std::string main =
      "#import \"part.inl\"\n#import \"data.qvb\"\n#import \"/game|data.qvb\"\n#import \"sub/deep.hxx\"\n"
      "game { int lives = 3 }\n";
  const std::string doubling =
      "n0 { a { b } }\nn1 { </n0> a\n</n0> b }\nn2 { </n1> a\n</n1> b }\nn3 { </n2> a\n</n2> b }\n"
      "n4 { </n3> a\n</n3> b }\nn5 { </n4> a\n</n4> b }\n";
  SaveSeed("DatabaseLoad", "folder",
           Cat({{0x01},
                FileRecord(0, Of(main)),
                FileRecord(1, Of(TextTourSeed())),
                FileRecord(2, Of(exported.m_Text)),
                FileRecord(3, compiled),
                FileRecord(4, Of("deep { #import \"main.hxx\" }\n"))}));
  SaveSeed("DatabaseLoad", "one-file", Cat({{0x02}, FileRecord(0, Of(main)), FileRecord(3, compiled)}));
  SaveSeed("DatabaseLoad", "clones", Cat({{0x01}, FileRecord(0, Of(doubling))}));
}

void MakeVersionSeeds() {
  CVersion version;
  version.Set(1, 2, 3, CVersion::kAbsent);
  SaveSeed("VersionText", "three", Of(version.ToString().GetCStr()));
  version.Set(10, 0, 65534, 7);
  SaveSeed("VersionText", "four", Of(version.ToString().GetCStr()));
  SaveSeed("VersionText", "hex-and-signs", Of("0x1F.-2.+3.0X"));
  SaveSeed("VersionText", "client-default", Of("1.0.0"));
}

void MakeWideTextSeeds() {
  // UTF-8 as the engine's encoder writes it: one, two and three bytes a unit.
  const char16_t wide[] = u"Gorran K\u00FCche \u2603 \U0001F600 \u07FF\u0800\uFFFF";
  const i32 count = static_cast<i32>(std::char_traits<char16_t>::length(wide));
  std::vector<char> utf8(static_cast<size_t>(Utf16ToUtf8Length(wide, count)));
  Utf16ToUtf8(utf8.data(), static_cast<i32>(utf8.size()), wide, count);
  const Bytes text(utf8.begin(), utf8.end());
  // Size byte: low nibble the decoder's capacity (0: enough), high the
  // printer's size in steps of 9 units.
  SaveSeed("WideText", "encoded", Cat({{0xF0}, text}));
  SaveSeed("WideText", "encoded-tight", Cat({{0x35}, text}));
  SaveSeed("WideText", "cut-sequence", Cat({{0x80}, Bytes(text.begin(), text.end() - 1)}));
}

void MakeCloudSeeds() {
  // The cloud copy's own name with a payload the database writes, a large
  // sparse file, a folder, and names the storage refuses.
  CDBManager database;
  CDBNodePtr save(new CDBNode());
  save.GetNode()->SetName("savegame");
  save->SetI32("revision", 4);
  const Bytes payload = Compiled(database, save);
  const std::string name = CAppSave::kCloudFileName;
  const Bytes file = Cat({{0x00, static_cast<u8>(name.size())}, Of(name), {static_cast<u8>(payload.size())}, payload});
  const Bytes sparse = Cat({{0x01, 7}, Of("big.dat"), {0x01, 0x00, 0x00, 0x01}});  // 16 MiB + 1
  const Bytes folder = Cat({{0x02, 6}, Of("folder")});
  const Bytes refused = Cat({{0x00, 2}, Of(".."), {1, 'x'}, {0x00, 9}, Of("../escape"), {1, 'x'}});
  SaveSeed("CloudFolder", "read", Cat({{0x00}, file, sparse, folder}));
  SaveSeed("CloudFolder", "delete-write", Cat({{0x03}, file, folder, refused}));
}

}  // namespace

void MakeCharacterCommandSeeds() {
  // The character verbs' cases, a few to a seed, as flow scripts write them.
  SaveSeed("CharacterCommands", "values",
           Of("signal me FULLHEAL\nsignal me oov\nsignal me oov 500\nsignal me oov 0\n"
              "signal me health_regen 2.5\nsignal me shield_max_pierce 50%\nsignal me fullShield\n"
              "signal me immortal\nsignal me nodamage 0x0\nsignal me flank 1x5\nsignal me"));
  SaveSeed("CharacterCommands", "afflict",
           Of("signal me afflict 3 10000\nsignal me afflict 3 5\nsignal me afflict 13 1\n"
              "signal me afflict -1 1\nsignal me afflict 8 2\nsignal me afflict 9 1"));
  SaveSeed("CharacterCommands", "orders",
           Of("signal me guard combat\nsignal me guard\nsignal me follow other investigate\n"
              "signal me follow self\nsignal me interact other\nsignal me goto spot guard\n"
              "signal me follow road\nsignal me shoot road\nsignal me shoot other combat\nsignal me noorder\n"
              "signal me patrol_path none\nsignal me patrol_oneway"));
  SaveSeed("CharacterCommands", "place",
           Of("signal me teleport spot\nsignal me teleport other\nsignal me relocate self\n"
              "signal me drop_all_weapons spot\nsignal me checkpoint spot\nsignal me checkpoint road"));
  SaveSeed("CharacterCommands", "misc",
           Of("signal me faction Graywater\nsignal me faction 3\nsignal me faction 9\n"
              "signal me faction 4.7\nsignal me rumble 50%\nsignal me rumble 300\nsignal me invisible\n"
              "signal me submerge\nsignal me emerge\nsignal me task reload\nsignal me action sneak\n"
              "signal me action reload\nsignal me action interact\nsignal me discard_all_weapons\n"
              "signal me give_item /game.item.token 0\nsignal me drop_item /game.item.token"));
}

void MakeCharacterQuerySeeds() {
  // The first byte is the character's state; then the names a flow script
  // reads, as its conditions write them.
  SaveSeed("CharacterQueries", "is-words",
           Cat({{0x00},
                Of("me.IsDead\nme.isdiscovered\nME.IsSneaking\nself.IsAiming\nme.IsReloading\n"
                   "me.IsWalking\nme.IsInvisible\nme.IsCombat\nme.IsSinging\nme.I\nother.IsDead\n"
                   "spot.IsDead\nnobody.IsDead")}));
  SaveSeed("CharacterQueries", "is-words-set",
           Cat({{0x7F},
                Of("me.IsSneaking\nme.IsDiscovered\nme.IsAiming\nme.IsWalking\nme.IsInvisible\n"
                   "me.IsCombat\nself.ISDISCOVERED")}));
  SaveSeed("CharacterQueries", "items",
           Cat({{0x00},
                Of("me.item.token\nme.Item.coin\nme.item\nme.item.nothing\nme.item./game.item.token\n"
                   "self.item.token\nother.item.token\nme.item..token")}));
  SaveSeed("CharacterQueries", "variables",
           Cat({{0x00},
                Of("my_count=5\nmy_count\ntmp_step=12\nall_done=1\nall_done\nmy_a.b=3\n"
                   "me=4\nme.IsDead=1\n7\n.\nme.\n.IsDead")}));
}

void MakeInputScriptSeeds() {
  // Every step as a script writes it, and a start as the committed scripts
  // make it.
  SaveSeed("InputScript", "every-step",
           Of("# start-up\nwait 3\n\nwait state GAME\r\ntap 10 20.5\ntouch began 1 2\ntouch moved -1 2\n"
              "touch ended 3 4\nkey down left\nkey up 119\npad down 16\npad up 2048\naxis 1 -0.5\n"
              "console   set /game.current.floor 1  \nsnapshot\nquit"));
  SaveSeed("InputScript", "first-floor",
           Of("wait state MENU\nconsole set /savegame.current_profile.statistics.selected_floor = 0\n"
              "console fe_startstage\nwait state LOAD\nwait 30\ntap 667 375\nwait state GAME\n"
              "key down w\nwait 20\nkey up w\nsnapshot\n"));
}

void MakeBindingsSeeds() {
  // Every line form as a player writes one, saved with a byte-order mark
  // and CRLF line ends; and a file refused at its third line.
  SaveSeed("BindingsFile", "every-form",
           Of("\xEF\xBB\xBF# keys\r\n\r\nsource = controller\r\nkey Left = left\r\nkey Left Shift = 4096\r\n"
              "key left shift = l2\r\n  key Escape=back2  \r\nkey \xC3\xA9 = 64\r\npad a = a\r\npad dpup = 4\r\n"
              "pad start = pause\r\nsource = touch"));
  SaveSeed("BindingsFile", "bad-line", Of("key W = up\npad b = b\npad turbo = a\nkey S = down\n"));
}

void MakeReaderSeeds() {
  MakePreferenceSeeds();
  MakeDeviceIdSeeds();
  MakeConsoleSeeds();
  MakeLanguageSeeds();
  MakeDatabaseLoadSeeds();
  MakeVersionSeeds();
  MakeWideTextSeeds();
  MakeCloudSeeds();
  MakeCharacterCommandSeeds();
  MakeCharacterQuerySeeds();
  MakeInputScriptSeeds();
  MakeBindingsSeeds();
}

}  // namespace vost::fuzz

// Fuzz target: dotted value names that flow scripts read from a character
// (CGameCharacter::OnScriptQuery), asked as a script asks them, through
// CDBFlowInstruction::GetValue: "me" is the character whose scripts run,
// other first words name locators (one holding the character, one another
// character, one nothing), and "tmp_", "my_" and "all_" names are the
// scripts' variables. The character carries items of two definitions.
//
// Input: the first byte picks the character's state (crouched, discovered,
// aiming, walking, cloaked, an AI in combat); the rest are lines, each a
// name to read, or "name=number" to assign first. Beyond not crashing, it
// checks that:
// - a name read through "me" or the character's locator answers what
//   OnScriptQuery answers for the same words;
// - "Is" words answer 0 or 1, "item" words at most the items carried;
// - a variable named by letters, digits and '_' reads back what was set;
// - nothing allocated is kept.

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "common/CharacterWorld.h"
#include "common/FuzzCheck.h"
#include "database/DBManager.h"
#include "flow/FlowInstruction.h"
#include "flow/ScriptInstance.h"
#include "foundation/Memory.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "items/GameItem.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

/// The application the world's look-ups go through, with the game's kinds
/// and two item definitions under "/game.item".
class CQueryApp : public fuzz::CGameKindsApp {
 public:
  CQueryApp() {
    CDBNodePtr items = GetDBManager()->GetRoot().GetOrAddChild("game").GetOrAddChild("item");
    m_Token = items.FindOrCreateChild("game_item_def", "token");
    m_Coin = items.FindOrCreateChild("game_item_def", "coin");
    m_Actor = GetDBManager()->GetRoot().GetOrAddChild("fuzz_actor");
  }

  CDBNodePtr m_Token;
  CDBNodePtr m_Coin;
  CDBNodePtr m_Actor;
};

CQueryApp& App() { return fuzz::KeptApp<CQueryApp>(); }

/// A character whose definition lives in the application's database, so
/// its item queries resolve there, without the puppet a full set-up makes.
class CQueryCharacter : public CGameCharacter {
 public:
  explicit CQueryCharacter(const CDBNodePtr& def) { m_Def = def; }
  void DropDef() { m_Def = CDBNodePtr(); }
};

/// An item of a definition, as carried; never in the world.
class CQueryItem : public CGameItem {
 public:
  explicit CQueryItem(const CDBNodePtr& def) { m_Def = def; }
};

struct SLine {
  std::string name;
  bool assign = false;
  i32 value = 0;
};

std::vector<SLine> Lines(const u8* data, size_t size) {
  std::vector<SLine> lines(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '=' && !lines.back().assign) {
      lines.back().assign = true;
    } else if (lines.back().assign) {
      if (c >= '0' && c <= '9') lines.back().value = (lines.back().value % 100000) * 10 + (c - '0');
    } else if (c != 0) {
      lines.back().name += c;
    }
  }
  return lines;
}

bool IsPlainVariable(const std::string& name) {
  const size_t start = name.rfind("tmp_", 0) == 0   ? 4
                       : name.rfind("my_", 0) == 0  ? 3
                       : name.rfind("all_", 0) == 0 ? 4
                                                    : 0;
  if (start == 0 || start == name.size()) return false;
  for (size_t i = start; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

bool AsksTheCharacter(const TArray<String>& parts) {
  if (parts.GetCount() < 2) return false;
  String folded(parts[0]);
  folded.ToLower();
  return folded == "me" || parts[0] == "self";
}

/// What a query of these words may answer at most.
i32 Ceiling(const TArray<String>& parts, i32 carried) {
  const String& word = parts[1];
  if (word.GetLength() >= 2 && (word[0] == 'I' || word[0] == 'i') && (word[1] == 'S' || word[1] == 's')) return 1;
  return carried;
}

void SetState(CGameCharacter& c, u8 bits) {
  c.GetMotion().m_bCrouched = bits & 1;
  c.GetLook().m_bDiscovered = (bits >> 1) & 1;
  c.GetMotion().m_bAiming = (bits >> 2) & 1;
  c.GetMotion().m_fMoveAmount = (bits & 8) ? 0.5f : 0.0f;
  c.m_fCloak = (bits & 16) ? 1.0f : 0.0f;
  c.m_fCloakShown = (bits & 32) ? 1.0f : 0.0f;
  if (bits & 64) c.SetAI(new CAIController(&c));
}

void Run(const u8* data, size_t size) {
  CQueryApp& app = App();
  CDBNodePtr source = app.GetDBManager()->GetRoot().GetOrAddChild("fuzz_world");
  TSmartPtr<CGameWorld> world(new CGameWorld());
  world->m_spLocators->SetSourceNode(source.GetOrAddChild("locators"));
  world->m_ScriptManager.Start(world.Get(), source.GetOrAddChild("world_scripts"), world.Get());

  TSmartPtr<CQueryCharacter> c(new CQueryCharacter(app.m_Actor));
  TSmartPtr<CGameCharacter> other(new CGameCharacter());
  other->Setup(CDBNodePtr(), 2, world.Get());
  c->m_Scripts.Start(world.Get(), source.GetOrAddChild("scripts"), c.Get());
  for (const CDBNodePtr* def : {&app.m_Token, &app.m_Token, &app.m_Coin}) {
    c->GetGear().m_aItems.Append(TSmartPtr<CGameItem>(new CQueryItem(*def)));
  }
  SetState(*c, size > 0 ? data[0] : 0);
  const struct {
    const char* name;
    CWorldObject* spawned;
  } locators[] = {{"self", c.Get()}, {"other", other.Get()}, {"spot", nullptr}};
  for (const auto& l : locators) {
    CDBGameLocator* locator =
        KindCast<CDBGameLocator>(source.GetOrAddChild("locators").FindOrCreateChild("gloc", l.name).Get());
    Check(locator != nullptr);
    locator->m_SpawnedObject = l.spawned;
  }

  {
    TSmartPtr<CScriptInstance> script(new CScriptInstance(CDBNodePtr(), &c->m_Scripts, world.Get()));
    CDBFlowInstruction reader;
    const i32 carried = static_cast<i32>(c->GetGear().m_aItems.GetCount());
    for (const SLine& line : Lines(data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0)) {
      const String name(line.name.c_str(), static_cast<i32>(line.name.size()));
      if (line.assign) reader.SetValue(*script, name, line.value);
      const i32 answer = reader.GetValue(*script, name);
      if (line.assign && IsPlainVariable(line.name)) Check(answer == line.value);
      const TArray<String> parts = SplitString(name, '.', false);
      if (!IsPlainVariable(line.name) && AsksTheCharacter(parts) && !line.name.empty() &&
          !(line.name[0] >= '0' && line.name[0] <= '9')) {
        Check(answer == c->OnScriptQuery(parts));
        Check(answer >= 0 && answer <= Ceiling(parts, carried));
      }
    }
  }

  c->GetGear().m_aItems.Clear();
  c->DropDef();
  fuzz::EndCharacterWorld(c, other, world, source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static const bool warmed = [] {
    // The first world fills lazily made tables that live on.
    const char warmUp[] =
        "\x7f"
        "me.IsDead\nme.item.token\nmy_x=1\nself.IsCombat";
    Run(reinterpret_cast<const u8*>(warmUp), sizeof(warmUp) - 1);
    return true;
  }();
  (void)warmed;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}

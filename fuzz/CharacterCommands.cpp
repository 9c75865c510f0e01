// Fuzz target: script commands sent to a character (CGameCharacter::
// OnScriptCommand), as flow scripts and the console's "signal" line send
// them, over a world with locators (one holding the character itself, one
// another character, one nothing), a path, a chase camera and an AI
// controller.
//
// Input: lines of words split at spaces; each line is one command, its
// words its tokens (a word of digits, with a sign and at most one '.', is a
// numeric constant as the console would read it). Beyond not crashing, it
// checks that:
// - fewer than three tokens answer 0 and change nothing the verbs set;
// - every answer is 0 or 1;
// - affliction timers stay within 0..9000 and the camera shake within 0..1;
// - the grace time is 20 or within 2..120 once set;
// - nothing allocated is kept.

#include "ai/AIController.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "common/CharacterWorld.h"
#include "common/FuzzCheck.h"
#include "database/DBTokens.h"
#include "database/NamedTable.h"
#include "foundation/Memory.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameWorld.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

fuzz::CGameKindsApp& App() { return fuzz::KeptApp<fuzz::CGameKindsApp>(); }

u32 CodeOf(const std::string& word) {
  size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
  u32 digits = 0;
  u32 dots = 0;
  for (; i < word.size(); ++i) {
    if (word[i] == '.') {
      ++dots;
    } else if (word[i] >= '0' && word[i] <= '9') {
      ++digits;
    } else {
      return 0;
    }
  }
  if (digits == 0 || dots > 1) return 0;
  return dots ? TOKEN_REAL : TOKEN_INT;
}

/// The commands' lines, each a list of words.
std::vector<std::vector<std::string>> Lines(const u8* data, size_t size) {
  std::vector<std::vector<std::string>> lines(1);
  std::string word;
  for (size_t i = 0; i <= size; ++i) {
    const char c = i < size ? static_cast<char>(data[i]) : '\n';
    if (c == ' ' || c == '\n') {
      if (!word.empty()) lines.back().push_back(word);
      word.clear();
      if (c == '\n') lines.emplace_back();
    } else if (c != 0) {
      word += c;
    }
  }
  return lines;
}

void Run(const u8* data, size_t size) {
  fuzz::CGameKindsApp& app = App();
  CDBNodePtr source = app.GetDBManager()->GetRoot().GetOrAddChild("fuzz_world");
  TSmartPtr<CGameWorld> world(new CGameWorld());
  world->m_spLocators->SetSourceNode(source.GetOrAddChild("locators"));
  world->m_spPaths->SetSourceNode(source.GetOrAddChild("paths"));
  world->m_spChaseCamera = new CUICameraChase();
  source.GetOrAddChild("paths").FindOrCreateChild("gpath", "road");

  TSmartPtr<CGameCharacter> c(new CGameCharacter());
  TSmartPtr<CGameCharacter> other(new CGameCharacter());
  c->Setup(CDBNodePtr(), 1, world.Get());
  other->Setup(CDBNodePtr(), 2, world.Get());
  world->m_LocalPlayer = c.Get();
  c->SetAI(new CAIController(c.Get()));
  const struct {
    const char* name;
    i32 x, z;
    u32 lookAt;
    CWorldObject* spawned;
  } locators[] = {{"self", 1, 1, 0xFFFFFFFFu, c.Get()},
                  {"other", 3, -2, CWorldGrid::MakeKey(4, -1), other.Get()},
                  {"spot", -5, 7, CWorldGrid::MakeKey(-5, 7), nullptr}};
  for (const auto& l : locators) {
    CDBGameLocator* locator =
        KindCast<CDBGameLocator>(source.GetOrAddChild("locators").FindOrCreateChild("gloc", l.name).Get());
    Check(locator != nullptr);
    locator->m_uPositionKey = CWorldGrid::MakeKey(l.x, l.z);
    locator->m_uLookAtKey = l.lookAt;
    locator->m_SpawnedObject = l.spawned;
  }

  for (const std::vector<std::string>& words : Lines(data, size)) {
    TArray<SToken> tokens;
    for (const std::string& word : words) {
      tokens.Append(SToken{String(word.c_str(), static_cast<i32>(word.size())), CodeOf(word), 1});
    }
    CDBCommandCall call;
    call.Init(0, CDBNodePtr(), &tokens);
    const float keep = c->m_fKeepActiveTime;
    const i32 faction = c->GetFaction();
    const i32 answer = c->OnScriptCommand(call);
    Check(answer == 0 || answer == 1);
    if (words.size() < 3) Check(answer == 0 && keep == c->m_fKeepActiveTime && faction == c->GetFaction());
    for (float timer : c->GetVitals().m_afAfflictionTimers) Check(timer >= 0.0f && timer <= 9000.0f);
    const float shake = world->m_spChaseCamera->m_fShakeStrength;
    Check(shake >= 0.0f && shake <= 1.0f);
    const float grace = c->m_fKeepActiveTime;
    Check(grace == 0.0f || (grace >= 2.0f && grace <= 120.0f));
  }

  fuzz::EndCharacterWorld(c, other, world, source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static const bool warmed = [] {
    // The first world fills lazily made tables that live on.
    const char warmUp[] = "signal me afflict 3 1\nsignal me rumble 1";
    Run(reinterpret_cast<const u8*>(warmUp), sizeof(warmUp) - 1);
    return true;
  }();
  (void)warmed;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}

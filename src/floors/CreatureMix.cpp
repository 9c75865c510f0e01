// The level generator's creature mix: the kind weights, per-slab caps and
// actor lists of a floor's difficulty index, and the weighted choices that
// draw from the floor's stream.
//
// Built without floating-point contraction (src/CMakeLists.txt): the blend
// factors and weights must round alike on every machine, or one seed would
// populate a floor differently.

#include "app/DBLookup.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameSlab.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vost {

namespace {

const char* const kTierKeys[CLevelGenerator::KindCount] = {"weight_a", "weight_b", "weight_c", "weight_d",
                                                           "weight_nest"};
constexpr const char* kStartKey = "start_difficulty";
constexpr const char* kActorPrefix = "gorran_";
constexpr i32 kDefaultMaxDifficulty = 50;

/// A tent over 0..1: 0 at both ends, 1 in the middle.
float Tent(float t) { return 1.0f - std::fabs(2.0f * std::clamp(t, 0.0f, 1.0f) - 1.0f); }

i32 StartOf(const CDBNodePtr& tier) { return tier->GetInt(kStartKey, 0); }

/// The kind a creature's name gives; "_A" is tested first.
i32 KindOfName(const char* name) {
  static const char* const kMarks[] = {"_A", "_B", "_C", "_D"};
  for (i32 kind = 0; kind < 4; ++kind) {
    if (std::strstr(name, kMarks[kind])) return kind;
  }
  return CLevelGenerator::KindNest;
}

void Normalise(TArray<SWeightedActor>& actors) {
  float sum = 0;
  for (const SWeightedActor& actor : actors) sum += actor.m_fWeight;
  if (sum >= 0.0001f) {
    const float scale = 1.0f / sum;
    for (SWeightedActor& actor : actors) actor.m_fWeight *= scale;
  } else if (!actors.IsEmpty()) {
    actors[0].m_fWeight = 1.0f;
  }
}

}  // namespace

void CLevelGenerator::ChooseCreatureMixFor(i32 d) {
  for (TArray<SWeightedActor>& actors : m_Actors) actors.Clear();
  m_iMixDifficulty = d;
  m_iCaps[KindA] = 0;
  m_iCaps[KindB] = d / 5 + 1;
  m_iCaps[KindC] = d / 5 + 1;
  m_iCaps[KindD] = d / 15 + 1;
  m_iCaps[KindNest] = 1;

  const CDBNodePtr tiers = GetDBNodeIn(m_pDatabase, "/game.difficulty.type_weights");
  const u32 tierCount = tiers ? tiers.GetChildCount() : 0;
  for (float& weight : m_fKindWeights) weight = 0;
  if (tierCount > 0) {
    u32 cur = 0;
    while (cur + 1 < tierCount && StartOf(tiers.GetChild(cur)) <= d) ++cur;
    const u32 prev = cur > 0 ? cur - 1 : cur;
    const CDBNodePtr curTier = tiers.GetChild(cur);
    const CDBNodePtr prevTier = tiers.GetChild(prev);
    const i32 span = StartOf(curTier) - StartOf(prevTier);
    float f = 0;
    if (span >= 1) f = Tent(static_cast<float>(d - StartOf(prevTier)) / static_cast<float>(span));
    for (i32 kind = 0; kind < KindCount; ++kind) {
      const float from = prevTier->GetReal(kTierKeys[kind], 0.0f);
      const float to = curTier->GetReal(kTierKeys[kind], 0.0f);
      m_fKindWeights[kind] = (from + f * (to - from)) * 0.01f;
    }
  }

  const CDBNodePtr actors = GetDBNodeIn(m_pDatabase, "/game.actor");
  const u32 actorCount = actors ? actors.GetChildCount() : 0;
  const size_t prefixLength = std::strlen(kActorPrefix);
  for (u32 i = 0; i < actorCount; ++i) {
    const CDBNodePtr actor = actors.GetChild(i);
    const char* name = actor.GetName().GetCStr();
    if (std::strncmp(name, kActorPrefix, prefixLength) != 0) continue;
    const float low = static_cast<float>(actor->GetInt("min_difficulty", 0));
    const float high = static_cast<float>(actor->GetInt("max_difficulty", kDefaultMaxDifficulty));
    const float span = high - low;
    SWeightedActor entry;
    entry.m_Actor = actor;
    entry.m_fWeight = span <= 0.0001f ? 0.0f : Tent((static_cast<float>(d) - low) / span);
    m_Actors[KindOfName(name)].Append(entry);
  }
  for (TArray<SWeightedActor>& list : m_Actors) Normalise(list);
}

CDBNodePtr CLevelGenerator::PickActorOfKind(i32 kind) {
  float u = DrawFraction();
  if (kind < 0 || kind >= KindCount) return CDBNodePtr();
  for (const SWeightedActor& actor : m_Actors[kind]) {
    if (u < actor.m_fWeight) return actor.m_Actor;
    u -= actor.m_fWeight;
  }
  return CDBNodePtr();
}

namespace {

/// Raises the slab's count of `counter` when it is below `cap`; false when
/// the cap was reached.
bool TakeUnderCap(CGameSlab& slab, i32 counter, i32 cap) {
  if (static_cast<i64>(slab.m_auCounts[counter]) >= cap) return false;
  ++slab.m_auCounts[counter];
  return true;
}

}  // namespace

CDBNodePtr CLevelGenerator::PickCreature(CGameSlab* slab) {
  if (!slab) return CDBNodePtr();
  CGameSlab& s = *slab;
  const i32 d = m_iMixDifficulty;
  const Vec3 p = slab->GetPosition();
  const bool nearEntry = AreCellsLinked(p, m_vEntryPosition);
  const bool nearExit = AreCellsLinked(p, m_vExitPosition);
  i32 kind = -1;
  if (nearEntry) {
    // The first steps of a floor stay empty on the easiest floors.
    if (d == 0) return CDBNodePtr();
    kind = KindA;
  } else if (!s.m_bHasObjectives) {
    if (d > 5 && nearExit && TakeUnderCap(s, CGameSlab::CountD, m_iCaps[KindD])) kind = KindD;
  } else if (d > 5 && !s.m_bDPlaced && TakeUnderCap(s, CGameSlab::CountD, m_iCaps[KindD])) {
    kind = KindD;
  } else if (d > 10 && !s.m_bNestPlaced && TakeUnderCap(s, CGameSlab::CountNest, m_iCaps[KindNest])) {
    kind = KindNest;
  } else if (TakeUnderCap(s, CGameSlab::CountB, m_iCaps[KindB])) {
    kind = KindB;
  }
  if (kind < 0) kind = ChooseWeightedKind(s);
  return PickActorOfKind(kind);
}

i32 CLevelGenerator::ChooseWeightedKind(CGameSlab& slab) {
  const float* w = m_fKindWeights;
  constexpr i32 kTries = 5;
  for (i32 attempt = 0; attempt < kTries; ++attempt) {
    float u = DrawFraction();
    if (u < w[KindA]) return KindA;
    u -= w[KindA];
    if (w[KindB] > 0 && u < w[KindB] && TakeUnderCap(slab, CGameSlab::CountB, m_iCaps[KindB])) return KindB;
    u -= w[KindB];
    if (w[KindC] > 0 && u < w[KindC] && TakeUnderCap(slab, CGameSlab::CountC, m_iCaps[KindC])) return KindC;
    u -= w[KindC];
    if (w[KindD] > 0 && u < w[KindD] && TakeUnderCap(slab, CGameSlab::CountD, m_iCaps[KindD])) return KindD;
    // Nests hatch further creatures: never on a chapter's last floor.
    if (w[KindNest] > 0 && u - w[KindD] < w[KindNest] && !m_bFinalFloor &&
        TakeUnderCap(slab, CGameSlab::CountNest, m_iCaps[KindNest])) {
      return KindNest;
    }
  }
  return KindA;
}

}  // namespace vost

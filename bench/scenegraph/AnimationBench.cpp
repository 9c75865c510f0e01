// Thirty characters of 25 bones animated by a three-clip blend tree, one
// 1/30 s tick, against a GLM loop doing the same interpolations, blends and
// matrix products.
//
// Each character is a scene-graph animation node over a skeleton of 25 bone
// nodes (a spine of five, two arms hanging from its top and two legs from
// its root, five bones each) with three looping clips of 30 keys at 30 keys
// a second: "idle", "walk" and "fire", each rotating every bone (quaternion
// keys) and moving the root. Each has a copy of one authored blend tree,
//
//   bt_blend tree { bt_blend locomotion { param "speed": idle, walk }
//                   bt_impulse fire }
//
// bound to its own definition node: the speed moves between 0 and 1 at a
// pace of its own and "fire" is held at 0.3, so all three clips play every
// tick (idle and walk share 0.7 by the speed, fire takes 0.3).
//
// BM_AnimateCharacters, per character: the speed set on its definition, the
// fire input set, the tree's Update, the animation node's Animate (clips
// advanced, keys sampled and normalised, weighted into the blend with the
// rest pose, the local transforms written) and the skeleton's world
// transforms composed (UpdateTransformRoot).
//
// BM_AnimateCharactersGlm: the same numbers of clips, keys and bones in GLM:
// per bone and clip the two keys lerped and normalised, the weighted sum with
// sign correction and the rest pose, normalised, turned into a matrix with
// its translation and multiplied by the parent's world matrix. It holds no
// tree, no nodes and no bindings: the engine's figure includes their cost.
// Goal: the engine at most 1.5 times the GLM loop's time.
//
// Both report "instructions", a tick's instruction count, which the load of
// a shared machine does not move: from the processor's counter around the
// timed ticks, or, where there is none, from 30 ticks of a child of this
// program run under callgrind (InstructionCount.h).
//
// `scenegraph_bench --vost_child=anim_hash` prints a hash of every bone's
// transforms over 300 ticks, the same for two builds that compute the same
// bits.

#include "BenchRatio.h"
#include "InstructionCount.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "foundation/MathConstants.h"
#include "foundation/Stream.h"
#include "scenegraph/AnimationData.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimClip.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kCharacters = 30;
constexpr u32 kBones = 25;
constexpr u32 kClips = 3;
constexpr u32 kKeys = 30;
constexpr float kRate = 30.0f;
constexpr float kStep = 1.0f / 30.0f;
constexpr float kFire = 0.3f;
constexpr const char* kClipNames[kClips] = {"idle", "walk", "fire"};
/// The ticks a child counts under callgrind, after one uncounted tick.
constexpr u32 kCountedTicks = 30;

const char* const kTreeSource = R"(
bt_blend tree
{
	bt_blend locomotion
	{
		string param = "speed"
		bt_play idle { string anim = "idle" }
		bt_play walk { string anim = "walk" }
	}
	bt_impulse fire { string anim = "fire" }
}
)";

/// The parent of every bone; -1 for the root.
constexpr std::array<int, kBones> kParents = [] {
  std::array<int, kBones> parents{};
  for (int b = 0; b < int(kBones); ++b) {
    const bool limbStart = b >= 5 && (b - 5) % 5 == 0;
    parents[b] = b == 0 ? -1 : !limbStart ? b - 1 : b < 15 ? 4 : 0;
  }
  return parents;
}();

/// The skeleton's rest translations and the clips' keys, shared by both
/// sides: rotations as (x, y, z, w), frame-major then bone.
struct SClipSet {
  SClipSet() {
    for (u32 b = 0; b < kBones; ++b) {
      rest[b] = glm::vec3(b >= 5 ? (b < 15 ? 0.2f : 0.1f) * (b % 2 ? 1.0f : -1.0f) : 0.0f, b == 0 ? 1.0f : 0.25f,
                          0.02f * float(b % 3));
      const float a = 0.7f * float(b) + 0.3f;
      axis[b] = glm::normalize(glm::vec3(std::sin(a), std::cos(a * 1.3f), 0.5f));
    }
    for (u32 c = 0; c < kClips; ++c) {
      for (u32 f = 0; f < kKeys; ++f) {
        const float phase = 6.2831853f * float(f) / float(kKeys);
        for (u32 b = 0; b < kBones; ++b) {
          const float angle = (0.3f + 0.2f * float(c)) * std::sin(phase + 0.4f * float(b) + float(c));
          const glm::quat q = glm::angleAxis(angle, axis[b]);
          rotations[c].insert(rotations[c].end(), {q.x, q.y, q.z, q.w});
        }
        const glm::vec3 p = rest[0] + glm::vec3(0.05f * std::sin(phase), 0.03f * std::cos(2 * phase), 0.0f);
        positions[c].insert(positions[c].end(), {p.x, p.y, p.z});
      }
    }
  }
  glm::vec3 rest[kBones];
  glm::vec3 axis[kBones];
  std::vector<float> rotations[kClips];
  std::vector<float> positions[kClips];
};

const SClipSet& Clips() {
  static const SClipSet clips;
  return clips;
}

/// Character i's speed at tick n: between 0 and 1, at a pace of its own.
float Speed(u32 character, u64 tick) {
  return 0.5f + 0.5f * std::sin(0.05f * float(tick) * (1.0f + 0.1f * float(character)) + float(character));
}

// --- The engine -----------------------------------------------------------------

TSmartPtr<CAnimationData> MakeClipData(u32 clip) {
  const SClipSet& set = Clips();
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = kRate;
  data->m_uFrameCount = kKeys;
  SAnimTrack& rotation = *data->m_aTracks.AppendNew();
  rotation.m_strName = "ROTATION";
  rotation.m_uType = ANIMTRACK_QUAT;
  rotation.m_uFlags = ANIMTRACK_QUATLERP;
  for (u32 b = 0; b < kBones; ++b) rotation.m_aTargets.AppendNew()->m_strNode.Format("bone%u", b);
  for (float v : set.rotations[clip]) rotation.m_afValues.Append(v);
  SAnimTrack& position = *data->m_aTracks.AppendNew();
  position.m_strName = "POSITION";
  position.m_uType = ANIMTRACK_VEC3;
  position.m_uFlags = ANIMTRACK_LERP;
  position.m_aTargets.AppendNew()->m_strNode = "bone0";
  for (float v : set.positions[clip]) position.m_afValues.Append(v);
  return data;
}

class CCharacterScene {
 public:
  CCharacterScene() {
    RegisterBlendTreeKinds(m_Db);
    std::string text = kTreeSource;
    for (u32 i = 0; i < kCharacters; ++i) text += "hero" + std::to_string(i) + " { real speed = 0 }\n";
    {
      CStream stream(text.data(), static_cast<u32>(text.size()), false);
      CDBParser parser(&m_Db);
      parser.ParseStream(&stream, 0, String("characters"));
    }
    CDBNodePtr authored = m_Db.GetRoot().ResolveChild("tree");
    if (!authored.GetNode()) return;
    TSmartPtr<CAnimationData> data[kClips] = {MakeClipData(0), MakeClipData(1), MakeClipData(2)};
    for (u32 i = 0; i < kCharacters; ++i) {
      SCharacter& character = m_Characters[i];
      character.m_spAnimation = new CSGAnimation();
      character.m_spAnimation->SetNameFromCString("character");
      CSGNode* bones[kBones];
      for (u32 b = 0; b < kBones; ++b) {
        TSmartPtr<CSGNode> bone(new CSGNode());
        char name[16];
        std::snprintf(name, sizeof name, "bone%u", b);
        bone->SetNameFromCString(name);
        Matrix43 rest = kMatrix43Identity;
        const glm::vec3& t = Clips().rest[b];
        rest.Translation() = {t.x, t.y, t.z};
        bone->m_Spatial.SetLocalTransform(rest);
        CSGGroup* parent = kParents[b] < 0 ? static_cast<CSGGroup*>(character.m_spAnimation.Get()) : bones[kParents[b]];
        parent->AddChild(bone.Get());
        bones[b] = bone.Get();
      }
      for (u32 c = 0; c < kClips; ++c) {
        CSGAnimClip* clip = new CSGAnimClip();
        clip->m_strName = kClipNames[c];
        clip->m_spData = data[c];
        clip->m_wpOwner = character.m_spAnimation.Get();
        clip->Bind(character.m_spAnimation.Get());
        character.m_spAnimation->m_apClips.Append(clip);
      }
      character.m_Definition = m_Db.GetRoot().ResolveChild(("hero" + std::to_string(i)).c_str());
      TSmartPtr<CDBNode> copy = authored.GetNode()->Clone();
      character.m_spTree = KindCast<CDBBlendTreeNode>(copy.Get());
      if (!character.m_spTree || !character.m_Definition.GetNode()) return;
      character.m_spTree->Bind(character.m_Definition, character.m_spAnimation.Get());
      character.m_iFire = character.m_spTree->FindInput("fire");
      m_Bones[i] = bones[kBones - 1];
      std::copy_n(bones, kBones, m_AllBones[i]);
    }
    m_bReady = true;
  }

  bool IsReady() const { return m_bReady; }

  void Tick(u64 tick) {
    for (u32 i = 0; i < kCharacters; ++i) {
      SCharacter& character = m_Characters[i];
      character.m_Definition.Get()->SetReal("speed", Speed(i, tick));
      character.m_spTree->SetInput(character.m_iFire, kFire, -1.0f, 100.0f);
      character.m_spTree->Update(kStep);
      character.m_spAnimation->Animate(kStep);
      character.m_spAnimation->UpdateTransformRoot(nullptr, 0);
    }
  }

  /// The clips playing with weight on character 0.
  u32 PlayingClips() const {
    u32 playing = 0;
    for (u32 c = 0; c < kClips; ++c) {
      const CSGAnimClip* clip = m_Characters[0].m_spAnimation->GetClip(c);
      playing += clip->GetState() == ANIMCLIP_PLAYING && clip->m_fWeight > 0.0f;
    }
    return playing;
  }

  /// The last bone's world position, summed over the characters.
  float Checksum() const {
    float sum = 0;
    for (const CSGNode* bone : m_Bones) {
      const Vec3& p = bone->m_Spatial.m_World.m_Transform.Translation();
      sum += p.x + p.y + p.z;
    }
    return sum;
  }

  /// FNV-1a over the bits of every bone's local and world matrix and local
  /// sphere, folded into `hash`.
  u64 Hash(u64 hash) const {
    for (const auto& bones : m_AllBones) {
      for (const CSGNode* bone : bones) {
        const CSGSpatialBlock& block = bone->m_Spatial;
        const float* parts[] = {&block.m_Local.m_Transform[0].x, &block.m_World.m_Transform[0].x,
                                &block.m_Local.m_Sphere.m_vCentre.x};
        const u32 counts[] = {12, 12, 3};
        for (u32 p = 0; p < 3; ++p) {
          for (u32 k = 0; k < counts[p]; ++k) {
            u32 bits;
            std::memcpy(&bits, parts[p] + k, sizeof bits);
            hash = (hash ^ bits) * 0x100000001b3ull;
          }
        }
        u32 radius;
        std::memcpy(&radius, &block.m_Local.m_Sphere.m_fRadius, sizeof radius);
        hash = (hash ^ radius) * 0x100000001b3ull;
      }
    }
    return hash;
  }

 private:
  struct SCharacter {
    TSmartPtr<CSGAnimation> m_spAnimation;
    TSmartPtr<CDBBlendTreeNode> m_spTree;
    CDBNodePtr m_Definition;
    i32 m_iFire = -1;
  };
  CDBManager m_Db;
  SCharacter m_Characters[kCharacters];
  const CSGNode* m_Bones[kCharacters] = {};
  const CSGNode* m_AllBones[kCharacters][kBones] = {};
  bool m_bReady = false;
};

/// The ticks a child counts (callgrind counts this function's calls).
[[gnu::noinline]] void RunEngineTicks(CCharacterScene& scene, u64 first, u32 count) {
  for (u32 i = 0; i < count; ++i) scene.Tick(first + i);
}

/// A tick's instructions by callgrind, from the child `which`; 0 when it
/// cannot count.
double ChildTickInstructions(const char* which, const char* function) {
  const double collected = bench::CountChildInstructions("anim_instructions", which, function);
  return collected > 0 ? collected / kCountedTicks : 0;
}

/// Reports "instructions": the processor's count of the timed ticks, else
/// `child`'s (asked once per program run); nothing when neither can count.
void ReportInstructions(benchmark::State& state, const bench::CInstructionCounter& counter, u64 counted,
                        double (*child)()) {
  double instructions = 0;
  if (counter.IsAvailable()) {
    instructions = static_cast<double>(counted) / static_cast<double>(state.iterations());
  } else {
    instructions = child();
  }
  if (instructions > 0) state.counters["instructions"] = instructions;
}

double EngineChildInstructions() {
  static const double instructions = ChildTickInstructions("engine", "*RunEngineTicks*");
  return instructions;
}

void BM_AnimateCharacters(benchmark::State& state) {
  CCharacterScene scene;
  if (!scene.IsReady()) {
    state.SkipWithError("the characters could not be made");
    return;
  }
  u64 tick = 0;
  scene.Tick(tick++);
  bench::CInstructionCounter counter;
  counter.Start();
  for (auto _ : state) scene.Tick(tick++);
  const u64 counted = counter.Stop();
  benchmark::DoNotOptimize(scene.Checksum());
  state.counters["clips"] = scene.PlayingClips();
  ReportInstructions(state, counter, counted, EngineChildInstructions);
  state.SetItemsProcessed(state.iterations() * kCharacters * kBones);
}
BENCHMARK(BM_AnimateCharacters)->Unit(benchmark::kMicrosecond);

// --- The GLM loop -----------------------------------------------------------------

struct SGlmCharacter {
  float m_afTime[kClips] = {};
  glm::mat4 m_World[kBones];
};

/// The key `frame` of bone `bone` in clip `clip`.
glm::quat Key(const SClipSet& set, u32 clip, u32 frame, u32 bone) {
  const float* v = &set.rotations[clip][(size_t(frame) * kBones + bone) * 4];
  return glm::quat(v[3], v[0], v[1], v[2]);
}

void TickGlm(SGlmCharacter& character, u32 index, u64 tick) {
  const SClipSet& set = Clips();
  const float speed = Speed(index, tick);
  const float weights[kClips] = {(1 - speed) * (1 - kFire), speed * (1 - kFire), kFire};
  u32 from[kClips], to[kClips];
  float fraction[kClips];
  for (u32 c = 0; c < kClips; ++c) {
    float& time = character.m_afTime[c];
    time = std::fmod(time + kStep, float(kKeys) / kRate);
    const float position = time * kRate;
    from[c] = std::min(u32(position), kKeys - 1);
    to[c] = std::min(from[c] + 1, kKeys - 1);
    fraction[c] = position - float(from[c]);
  }
  float total = 0;
  for (float w : weights) total += w;
  for (u32 b = 0; b < kBones; ++b) {
    glm::quat sum(0, 0, 0, 0);
    glm::vec3 translation(0.0f);
    for (u32 c = 0; c < kClips; ++c) {
      if (weights[c] <= 0) continue;
      const glm::quat a = Key(set, c, from[c], b), k = Key(set, c, to[c], b);
      const glm::quat q = glm::normalize(a + (k - a) * fraction[c]);
      if (glm::dot(sum, q) < 0) sum = -sum;
      sum += q * weights[c];
      if (b == 0) {
        const float* p0 = &set.positions[c][size_t(from[c]) * 3];
        const float* p1 = &set.positions[c][size_t(to[c]) * 3];
        translation +=
            glm::mix(glm::vec3(p0[0], p0[1], p0[2]), glm::vec3(p1[0], p1[1], p1[2]), fraction[c]) * weights[c];
      }
    }
    // The rest rotation (none) takes what the clips leave.
    if (total < 1) sum += glm::quat(1, 0, 0, 0) * (1 - total);
    glm::mat4 local = glm::mat4_cast(glm::normalize(sum));
    local[3] = glm::vec4(b == 0 ? translation / std::max(total, 1.0f) : set.rest[b], 1.0f);
    character.m_World[b] = kParents[b] < 0 ? local : character.m_World[kParents[b]] * local;
  }
}

[[gnu::noinline]] void RunGlmTicks(std::vector<SGlmCharacter>& characters, u64 first, u32 count) {
  for (u64 tick = first; tick < first + count; ++tick) {
    for (u32 i = 0; i < kCharacters; ++i) TickGlm(characters[i], i, tick);
    benchmark::DoNotOptimize(characters.data());
    benchmark::ClobberMemory();
  }
}

double GlmChildInstructions() {
  static const double instructions = ChildTickInstructions("glm", "*RunGlmTicks*");
  return instructions;
}

void BM_AnimateCharactersGlm(benchmark::State& state) {
  std::vector<SGlmCharacter> characters(kCharacters);
  u64 tick = 0;
  bench::CInstructionCounter counter;
  counter.Start();
  for (auto _ : state) {
    for (u32 i = 0; i < kCharacters; ++i) TickGlm(characters[i], i, tick);
    ++tick;
    benchmark::DoNotOptimize(characters.data());
    benchmark::ClobberMemory();
  }
  const u64 counted = counter.Stop();
  ReportInstructions(state, counter, counted, GlmChildInstructions);
  state.SetItemsProcessed(state.iterations() * kCharacters * kBones);
}
BENCHMARK(BM_AnimateCharactersGlm)->Unit(benchmark::kMicrosecond);

/// Counts kCountedTicks of the engine ("engine") or of the GLM loop ("glm")
/// after one uncounted tick, for CountChildInstructions.
int CountTicksChild(const char* which) {
  if (std::strcmp(which, "glm") == 0) {
    std::vector<SGlmCharacter> characters(kCharacters);
    for (u32 i = 0; i < kCharacters; ++i) TickGlm(characters[i], i, 0);
    RunGlmTicks(characters, 1, kCountedTicks);
    return 0;
  }
  CCharacterScene scene;
  if (!scene.IsReady()) return 1;
  scene.Tick(0);
  RunEngineTicks(scene, 1, kCountedTicks);
  return 0;
}
VOST_BENCH_CHILD("anim_instructions", CountTicksChild);

/// Prints the hash of every bone's transforms after each of 300 ticks, so
/// that two builds can be shown to compute the same bits.
int HashTicksChild(const char*) {
  CCharacterScene scene;
  if (!scene.IsReady()) return 1;
  u64 hash = 0xcbf29ce484222325ull;
  for (u64 tick = 0; tick < 300; ++tick) {
    scene.Tick(tick);
    hash = scene.Hash(hash);
  }
  std::printf("animation hash %016llx\n", static_cast<unsigned long long>(hash));
  return 0;
}
VOST_BENCH_CHILD("anim_hash", HashTicksChild);

VOST_BENCH_RATIO(BM_AnimateCharacters, BM_AnimateCharactersGlm, 1 / 1.5);

}  // namespace

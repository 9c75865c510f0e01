// Built without floating-point contraction (src/CMakeLists.txt): a fused
// multiply-add would round the values differently from machine to machine.

#include "floors/FloorDifficulty.h"

#include "floors/StageStats.h"
#include "foundation/Saturate.h"
#include "progress/CurrentGame.h"

#include <algorithm>
#include <limits>
#include <new>

namespace vost {

namespace {

constexpr i32 kMaxLayoutSide = 5;

i32 ClampToI32(i64 value) {
  return static_cast<i32>(std::clamp<i64>(value, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

/// v + 0.5 (v - 0.5 when negative) in single precision, cut toward zero.
i32 Nearest(float v) { return SaturatingCast<i32>(v < 0 ? v - 0.5f : v + 0.5f); }

/// The chapter's index in "/game.chapters"; -1 for one that is not listed
/// (the default one), as for the slab catalogue.
i32 ShaftOf(const CDB_chapter_def* chapter) { return chapter ? GetChapterIndex(chapter->GetName()) : -1; }

}  // namespace

TSmartPtr<CFloorDifficulty> CFloorDifficulty::Create() {
  return TSmartPtr<CFloorDifficulty>(new (std::nothrow) CFloorDifficulty());
}

void CFloorDifficulty::Recompute(const SFloorRequest& request) {
  // The request alone: the current game may say another floor (a console
  // line, a script), and the layout, the pay and a restart must agree.
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(request.m_sChapter);
  const i32 chapterDifficulty = chapter ? chapter->m_iDifficulty : 0;
  const i32 stageCount = chapter ? chapter->GetStageCount() : CDB_chapter_def::kDefaultStageCount;
  const i32 floor = request.m_iFloor;
  const i32 shaft = ShaftOf(chapter.Get());
  m_iDifficultyIndex = ClampToI32(static_cast<i64>(floor) + chapterDifficulty);
  const float fd = static_cast<float>(m_iDifficultyIndex);

  m_iLayoutWidth = std::min(Nearest(fd * 0.036f) + 3, kMaxLayoutSide);
  m_iLayoutHeight = std::min(Nearest(fd * 0.08f) + 3, kMaxLayoutSide);
  const i32 lastFloor = floor == stageCount - 1 ? 1 : 0;
  m_iObjectiveCount = Nearest(fd * 0.015f) + 1 + shaft + lastFloor;
  m_iHealthScale = SaturatingCast<i32>(fd * 15.0f + 100.0f);
  m_iDamageScale = SaturatingCast<i32>(fd * 20.0f + 100.0f);
  m_fSpeedScale = fd * 0.007f + 0.9f;
  m_fSpawnFraction = std::clamp((fd * 3.0f + 20.0f) * 0.01f, 0.0f, 1.0f);
  m_fObjectScale = static_cast<float>(chapterDifficulty) * 0.15f + 1.0f;
  SetCurrentFloor(floor);
  if (chapter) SetCurrentChapter(chapter->GetName());
}

i32 CFloorDifficulty::GetFloorReward() const {
  static constexpr float kFactors[3] = {0.5f, 1.0f, 1.5f};
  const i32 reward = ClampToI32(150 + 40 * static_cast<i64>(m_iDifficultyIndex));
  const i32 grade = std::clamp(SaturatingCast<i32>(CStageStats::GetRating()), 0, 2);
  return SaturatingCast<i32>(kFactors[grade] * static_cast<float>(reward));
}

i32 CFloorDifficulty::GetShaftBonus() const {
  // The current chapter's, asked anew: a stage that recomputes nothing (a
  // mission) pays the bonus of the chapter it is played in.
  return ClampToI32(static_cast<i64>(ShaftOf(GetCurrentChapter().Get())) * 1000);
}

i32 CFloorDifficulty::GetNestMaxAlive() const { return GetDifficultyIndex() / 11 + 1; }

i32 CFloorDifficulty::GetNestSpawnTotal() const { return GetDifficultyIndex() / 5 + 5; }

float CFloorDifficulty::GetNestSpawnInterval() const {
  return static_cast<float>(GetDifficultyIndex()) / -15.0f + 6.0f;
}

}  // namespace vost

#pragma once

// CAppRenderMaterialArray: the game's material array ("GaRM"): the engine's
// current array (scenegraph/RenderMaterialArray.h) whose entries also scroll
// their first UV set, either smoothly or in timed steps.
//
// Stored entry: the current entry, then fixed UV speed x and y, then (stream
// version 0x10039 and later) fixed step interval; entry size 224.
//
// The class is the game's own: the game adds its record to the resource
// factory's registry with Register. Ownership as its base; main thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/RenderMaterialArray.h"

namespace vost {

class CFactoryContext;

class CAppRenderMaterial : public CRenderMaterial {
  VOST_DECLARE_RTTI()

 public:
  /// The current scroll offset.
  Vec2 m_vUVOffset;
  /// Time gathered towards the next step.
  float m_fTimer = 0;
  /// Offset change per second, or per step.
  Vec2 m_vUVSpeed;
  /// At 0.0001 or below the offset moves smoothly; above, one step of
  /// m_vUVSpeed each time this much time has gathered.
  float m_fStepInterval = 0;
};

class CAppRenderMaterialArray : public CRenderMaterialArray {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kAppEntrySize = 224;
  static constexpr u32 kStepVersion = 0x10039;
  /// Intervals at or below this scroll smoothly.
  static constexpr float kMinStepInterval = 0.0001f;

  /// Inserts the class's record into `factory`'s registry.
  static void Register(CFactoryContext& factory);

  bool ReadEntry(CChunkReader& reader, CRenderMaterial& entry) override;
  bool WriteEntry(CChunkWriter& writer, const CRenderMaterial& entry) const override;
  /// With flag 0x80: scrolls (at most one step per update), then wraps.
  void UpdateEntry(CRenderMaterial& entry, float dt) override;
  /// The current array's fill; then with flag 0x80 RCF_UVANIM and the
  /// entry's offset, otherwise RCF_UVANIM cleared and the offset (0, 0).
  bool SetupRecord(CRenderCall& record, const CRenderMaterial& entry, const ICullContext* context) const override;

 protected:
  CRenderMaterial* NewEntry() const override;
  u32 GetClassEntrySize() const override { return kAppEntrySize; }
};

}  // namespace vost

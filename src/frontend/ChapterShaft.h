#pragma once

// CChapterShaft: one chapter's shaft in the floor-select screen's 3D
// backdrop (UIWorld): the chapter's model, placed on the x axis by the
// chapter's index (24 + 17 k), with the front end's particle effects on its
// nodes whose names begin with "PFX_". Each such node gets an emitter when
// "/game.ui.frontend.particles" has a child of its name (letter case
// ignored) whose "spawn" links an emitter definition.
//
// Every frame the owner culls the model with its camera and hangs the
// chapter's floor column at the screen point of the model's origin.
//
// Counted; the owner holds its shafts. Each emitter instance is held
// counted while linked into the engine's particle manager; the destructor
// takes it out of the manager's list and releases it, which destroys it.
// Main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDB_chapter_def;
class CParticleEmitterInstance;
class CSGCamera;
class CSGCullContext;
class CSGGroup;
class CSGObject;
class IGameServices;

class CChapterShaft : public CRefObject {
 public:
  /// The first shaft's x and the distance between two shafts.
  static constexpr float kFirstX = 24.0f;
  static constexpr float kSpacing = 17.0f;

  /// The chapter's model placed as shaft `index`, with its emitters from
  /// `services`' particle manager (`services` outlive the shaft).
  CChapterShaft(IGameServices& services, const CDB_chapter_def* chapter, i32 index);
  ~CChapterShaft() override;
  CChapterShaft(const CChapterShaft&) = delete;
  CChapterShaft& operator=(const CChapterShaft&) = delete;

  /// An emitter on `node` when the particle list names one for it.
  void AddEmitter(CSGObject* node);
  /// Queues the model for drawing through `camera` with `context` (the
  /// scene graph's defaults when null); true with `point` set to the screen
  /// point of the model's origin when it projects.
  bool CullAndProject(CSGCamera* camera, Vec2& point, CSGCullContext* context = nullptr);

  /// Null when the chapter has none.
  CSGGroup* GetModel() const { return m_spModel.Get(); }
  const TArray<TSmartPtr<CParticleEmitterInstance>>& GetEmitters() const { return m_aEmitters; }

 private:
  IGameServices& m_Services;
  TSmartPtr<CSGGroup> m_spModel;
  TArray<TSmartPtr<CParticleEmitterInstance>> m_aEmitters;
};

}  // namespace vost

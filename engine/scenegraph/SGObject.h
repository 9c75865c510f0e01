#pragma once

// CSGObject: the base of everything that lives in the scene graph ("SGOB"):
// groups, spatial nodes, cameras, meshes, cullers, animation nodes and the
// world's objects. It is a property bag (CMetaData) with a name, a flag word,
// a parent link and a layer mask, and it fixes the tree-wide operations that
// every kind overrides: animation, bounds, transform update, cull and render.
//
// Stored form (scene-graph files are resource files of the factory, see
// files/FactoryContext.h; the version gates compare the file's version):
//   u16 n, n name bytes with the terminating zero
//   u32 flags, only the bits of GetSavedFlagMask
//   the property block                  (version above 0x10023)
//   u32 layer mask                      (version 0x10044 and later)
// The kind's own data follows.
//
// Ownership: groups hold their children by counted reference; the parent link
// is a plain pointer that the group clears when it lets the child go. The
// object owns its name and property entries. Main thread only.

#include "database/MetaData.h"
#include "foundation/Bounds.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <atomic>

namespace vost {

class CAnimation;
class CSGCamera;
class CSGCullContext;
class CSGGroup;
struct CSGSpatialBlock;

class CSGObject : public CMetaData {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Flag bits. Only kFlagHidden is stored by every kind.
  static constexpr u32 kFlagHidden = 0x1;
  /// A spatial object that skips the frustum test and counts as inside.
  static constexpr u32 kFlagAlwaysInside = 0x2;
  /// Set by the last cull that passed the object.
  static constexpr u32 kFlagVisible = 0x8;

  /// Flags of the transform update (UpdateTransform and its two relatives).
  /// Recompute world transforms even where nothing is dirty (the parent moved).
  static constexpr u32 kUpdateForce = 0x1;
  /// A hidden object that is skipped also loses its visible bit.
  static constexpr u32 kUpdateClearVisible = 0x2;
  /// Hidden objects are updated too.
  static constexpr u32 kUpdateHidden = 0x4;
  /// Set by a node for what lies below it: a node there leaves its world
  /// sphere to be worked out when asked (CSGSpatialBlock::GetWorldSphere).
  static constexpr u32 kUpdateBelowNode = 0x8;

  /// File versions that changed the common stored form.
  static constexpr u32 kPropertiesVersion = 0x10024;
  static constexpr u32 kLayerMaskVersion = 0x10044;

  CSGObject() = default;
  ~CSGObject() override = default;

  // --- The property bag's slots -----------------------------------------------

  /// The common stored part; false when the name, the flags or (from
  /// version 0x10044) the layer mask cannot be read. A property block that
  /// fails to read leaves what was read and does not fail the object.
  bool Read(CChunkReader& reader) override;
  /// False when the name, the flags or the layer mask cannot be written.
  bool Write(CChunkWriter& writer) const override;
  const String& GetName() const override { return m_strName; }
  CMetaData* GetParent() const override;

  // --- The scene graph's operations -------------------------------------------

  /// A new default object of the object's own class, counted once; null when
  /// the allocation fails.
  virtual TSmartPtr<CSGObject> CreateInstance() const;
  /// Copies the name, the whole flag word, the layer mask and the property
  /// entries (values duplicated with `deep`, shared otherwise); the parent
  /// link becomes null. Kinds copy their own fields after calling this.
  virtual void CopyFrom(const CSGObject& source, bool deep);
  /// Advances animation by `dt` seconds.
  virtual void Animate(float /*dt*/) {}
  /// The bound sphere in the parent's space; the base has none (radius 0).
  virtual CBoundSphere GetBound() { return CBoundSphere(); }
  /// UpdateTransformRoot with the same arguments. `camera` may be null.
  virtual u32 UpdateTransform(CSGCamera* camera, u32 flags) { return UpdateTransformRoot(camera, flags); }
  /// Culls the object against `camera` for the pass `context` describes.
  virtual void Cull(CSGCamera* /*camera*/, CSGCullContext* /*context*/) {}
  virtual void Render() {}
  /// The transform block of spatial kinds; null for the others.
  virtual const CSGSpatialBlock* GetSpatial() const { return nullptr; }
  virtual CSGSpatialBlock* GetSpatial() { return nullptr; }
  /// The animation reference of spatial kinds; null for the others.
  virtual const TSmartPtr<CAnimation>* GetAnimationRef() const { return nullptr; }
  virtual TSmartPtr<CAnimation>* GetAnimationRef() { return nullptr; }
  /// UpdateTransformFrom with the shared identity volume as the parent.
  virtual u32 UpdateTransformRoot(CSGCamera* camera, u32 flags);
  /// Brings world transforms up to date below `parent` (the parent's world
  /// volume). Bit 0 of the result tells the caller that this object's
  /// subtree changed its bounds or was forced.
  virtual u32 UpdateTransformFrom(CSGCamera* /*camera*/, const CBoundVolume& /*parent*/, u32 /*flags*/) { return 0; }
  /// Consistency check; every scene-graph object passes.
  virtual bool IsValid() const { return true; }
  /// The flag bits this kind stores.
  virtual u32 GetSavedFlagMask() const { return kFlagHidden; }

  // --- Plain operations ---------------------------------------------------------

  /// Sets or clears the hidden bit; returns whether it was set before.
  bool SetHidden(bool hide);
  /// Steps whenever some object's hidden bit may have changed: SetHidden,
  /// Read and CopyFrom are the bit's only writers. A walk that found its
  /// objects shown at one stamp knows they still are at the same stamp
  /// without reading their flag words.
  static u64 GetHiddenStamp() { return s_uHiddenStamp.load(std::memory_order_relaxed); }
  bool IsHidden() const { return (m_uiFlags & kFlagHidden) != 0; }
  bool IsVisible() const { return (m_uiFlags & kFlagVisible) != 0; }
  void SetParent(CSGGroup* parent) { m_pParent = parent; }
  CSGGroup* GetParentGroup() const { return m_pParent; }
  /// The name from C text; null makes it empty.
  void SetNameFromCString(const char* text) { m_strName.AssignCStr(text); }
  /// A deep copy of the object (for groups, of the whole subtree) without a
  /// parent; null when an allocation fails.
  TSmartPtr<CSGObject> Clone() const;
  /// True when the object's layer mask is 0, there is no context, the
  /// context's mask is 0, or the two masks share a bit.
  bool IsOnLayer(const CSGCullContext* context) const;

  u32 m_uiFlags = 0;
  String m_strName;
  CSGGroup* m_pParent = nullptr;
  /// Layers the object belongs to; 0 means every layer.
  u32 m_uiLayerMask = 0;

 private:
  static void StepHiddenStamp() { s_uHiddenStamp.fetch_add(1, std::memory_order_relaxed); }

  static std::atomic<u64> s_uHiddenStamp;
};

}  // namespace vost

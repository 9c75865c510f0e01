#pragma once

// CGameEquipment ("game_equip", "gmEQ"): an item that a character wears or
// holds once it has taken it: outfits, hats, gadgets, perks and, through
// the weapon built on it, weapons. Its definition is a CDBGameEquipmentDef.
// Taken (SetOwner with a character), it finds the object named by the
// definition's "mesh_attach" in the owner's puppet scene once; while held
// the owner drives TickHeld (the mesh animates), FollowOwner (the mesh takes
// that object's world transform) and CullHeld (the mesh is culled in the
// owner's cull). Without such an object the mesh keeps its last transform.
// Dropping it releases the attachment.
//
// Counts its attachment node (part of the owner's scene); the definition
// pointer is kept alive by the object's definition reference. Main thread
// only.

#include "foundation/RefObject.h"
#include "items/GameItem.h"
#include "items/HeldMeshAnimator.h"

namespace vost {

class CDBGameEquipmentDef;
class CDBManager;

/// The owner whose walk of its held gear runs, for its duration (main
/// thread only): its items' held ticks take it by plain pointer when it is
/// their holder.
struct SHeldGearWalk {
  explicit SHeldGearWalk(CWorldObject* owner) : m_pPrevious(s_pOwner) { s_pOwner = owner; }
  ~SHeldGearWalk() { s_pOwner = m_pPrevious; }
  SHeldGearWalk(const SHeldGearWalk&) = delete;
  SHeldGearWalk& operator=(const SHeldGearWalk&) = delete;

  static CWorldObject* GetOwner() { return s_pOwner; }

 private:
  CWorldObject* m_pPrevious;
  static CWorldObject* s_pOwner;
};

class CGameEquipment : public CGameItem {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameEquipment() = default;
  ~CGameEquipment() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The item's set-up; false unless the definition is an equipment
  /// definition.
  bool InitFromDef() override;
  /// The mesh animates, while the owner lives (a still mesh only steps its
  /// meshes' materials: HeldMeshAnimator.h).
  void TickHeld(float dt) override;
  /// The mesh's local transform becomes the attachment's world transform.
  void FollowOwner() override;
  /// The mesh's own cull, while owned.
  void CullHeld(CSGCamera* camera, CSGCullContext* context) override;
  /// The item's SetOwner; then the attachment is looked up in a character
  /// owner's puppet scene, or released.
  void SetOwner(CWorldObject* owner) override;

  CSGObject* GetAttachment() const { return m_spAttachment.Get(); }
  /// The owner SetOwner last gave, kept by plain pointer: compared only,
  /// never read through.
  const CWorldObject* GetHolder() const { return m_pHolder; }
  const CHeldMeshAnimator& GetHeldMesh() const { return m_HeldMesh; }
  CDBGameEquipmentDef* GetEquipmentDef() const { return m_pEquipmentDef; }

 protected:
  /// The owner of a held tick: while the owner's own walk of its held gear
  /// runs (SHeldGearWalk) and it is the holder SetOwner last gave, that
  /// pointer, the weak pointer's proxy left unread; else GetOwner().
  CWorldObject* GetTickOwner() const {
    return m_pHolder && m_pHolder == SHeldGearWalk::GetOwner() ? m_pHolder : GetOwner();
  }

  TSmartPtr<CSGObject> m_spAttachment;
  CDBGameEquipmentDef* m_pEquipmentDef = nullptr;
  CHeldMeshAnimator m_HeldMesh;
  /// What m_Owner named when SetOwner last ran. m_Owner changes only there,
  /// or reads null once its object is gone: an owner that walks its gear
  /// lives, so while it is the holder it is the owner.
  CWorldObject* m_pHolder = nullptr;
};

}  // namespace vost

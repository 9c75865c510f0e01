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
  const CHeldMeshAnimator& GetHeldMesh() const { return m_HeldMesh; }
  CDBGameEquipmentDef* GetEquipmentDef() const { return m_pEquipmentDef; }

 protected:
  TSmartPtr<CSGObject> m_spAttachment;
  CDBGameEquipmentDef* m_pEquipmentDef = nullptr;
  CHeldMeshAnimator m_HeldMesh;
};

}  // namespace vost

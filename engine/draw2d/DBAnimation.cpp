/*
 * Holds sprite animations as a tree of database nodes: animations contain channels, channels
 * contain keyframes, and a reference node leads to an animation through a URL. The constructors
 * bind parameters to members, so the queries here read plain members instead of asking for a
 * parameter by name. Each query walks the direct children anew and builds a fresh array, so edits
 * to the tree show up at the next call. The state kept between calls is the channel id, which can
 * be found only while a CAnimManager is current.
 */
#include "draw2d/DBAnimation.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "draw2d/AnimManager.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDB_keyframe, "CDB_keyframe", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDB_keyframe, "uiKF", "keyframe");
VOST_DEFINE_RTTI(CDB_animchannel, "CDB_animchannel", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDB_animchannel, "uiAC", "anim_channel");
VOST_DEFINE_RTTI(CDB_animation, "CDB_animation", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDB_animation, "uiAN", "ui_anim");
VOST_DEFINE_RTTI(CDB_animref, "CDB_animref", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDB_animref, "uiAR", "ui_animref");

namespace {

/// The children of `node` of kind T (or derived from it), in child order.
template <typename T>
TArray<T*> ChildrenOfKind(const CDBNode& node) {
  TArray<T*> out;
  for (u32 i = 0; i < node.ChildCount(); ++i) {
    // The cast gives null for a child of another kind, so the array can be shorter than
    // ChildCount() and its indices are not child indices.
    if (T* child = KindCast<T>(node.ChildAt(i))) out.Append(child);
  }
  return out;
}

}  // namespace

void RegisterAnimNodes(CDBManager& database) {
  database.RegisterClass(&CDB_keyframe::ms_ClassRecord);
  database.RegisterClass(&CDB_animchannel::ms_ClassRecord);
  database.RegisterClass(&CDB_animation::ms_ClassRecord);
  database.RegisterClass(&CDB_animref::ms_ClassRecord);
}

// --- CDB_keyframe ------------------------------------------------------------------------------

CDB_keyframe::CDB_keyframe() {
  SetI32("frame", 0, &m_iFrame);
  SetVec3("value", Vec3{}, &m_vValue);
}

// With nothrow, a failed allocation gives a null pointer and no exception, so the result needs a
// test before use.
TSmartPtr<CDBNode> CDB_keyframe::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDB_keyframe()); }

// --- CDB_animchannel ---------------------------------------------------------------------------

CDB_animchannel::CDB_animchannel() {
  SetString("channel", "", &m_sChannel);
  SetString("interpolation", "linear", &m_sInterpolation);
}

TSmartPtr<CDBNode> CDB_animchannel::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDB_animchannel());
}

TArray<CDB_keyframe*> CDB_animchannel::GetKeyframes() const { return ChildrenOfKind<CDB_keyframe>(*this); }

TArray<SAnimKey> CDB_animchannel::GetKeys() const {
  TArray<SAnimKey> keys;
  for (u32 i = 0; i < ChildCount(); ++i) {
    // Value and frame are copied out, so the records outlive changes to the nodes, unlike the
    // pointers from GetKeyframes.
    if (const CDB_keyframe* key = KindCast<CDB_keyframe>(ChildAt(i)))
      keys.Append(SAnimKey{key->m_vValue, key->m_iFrame});
  }
  return keys;
}

u32 CDB_animchannel::GetChannelId() {
  if (m_iChannelId >= 0) return static_cast<u32>(m_iChannelId);
  const CAnimManager* manager = CAnimManager::GetCurrent();
  // The fallback is not stored: a call made before a manager exists would otherwise fix the
  // channel to alpha for good.
  if (!manager) return CAnimManager::kChannelAlpha;
  m_iChannelId = static_cast<i32>(manager->FindChannelId(m_sChannel));
  return static_cast<u32>(m_iChannelId);
}

// --- CDB_animation -----------------------------------------------------------------------------

CDB_animation::CDB_animation() {
  SetString("box", "", &m_sBox);
  SetI32("fps", 30, &m_iFps);
  SetString("blend", "normal", &m_sBlend);
  SetColor4("color", Color4{1.0f, 1.0f, 1.0f, 1.0f}, &m_Color);
}

TSmartPtr<CDBNode> CDB_animation::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDB_animation()); }

TArray<CDB_animchannel*> CDB_animation::GetChannels() const { return ChildrenOfKind<CDB_animchannel>(*this); }

i32 CDB_animation::GetLastFrame() const {
  // The start value is also a floor: a single channel whose last key is at -5 still gives -1.
  i32 last = -1;
  for (const CDB_animchannel* channel : GetChannels()) {
    const TArray<CDB_keyframe*> keys = channel->GetKeyframes();
    // Keys at frames 0, 30 and 10, in that child order, count as 10. The count test also keeps the
    // index valid for an empty channel.
    const i32 frame = keys.GetCount() ? keys[keys.GetCount() - 1]->m_iFrame : 0;
    if (frame > last) last = frame;
  }
  return last;
}

bool CDB_animation::Validate() const {
  for (const CDB_animchannel* channel : GetChannels()) {
    for (const CDB_keyframe* key : channel->GetKeyframes()) {
      // Frame -1 passes and -2 fails. An animation without channels or keys passes, as nothing is
      // tested.
      if (key->m_iFrame < -1) return false;
    }
  }
  return true;
}

// --- CDB_animref -------------------------------------------------------------------------------

CDB_animref::CDB_animref() { SetString("link", "", &m_sLink); }

TSmartPtr<CDBNode> CDB_animref::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDB_animref()); }

CDB_animation* CDB_animref::Resolve() const {
  // The tree keeps the node alive once the look-up's reference is gone.
  const CDBNodePtr found = GetDBNode(CEngineGameApp::Get(), m_sLink.GetCStr());
  // The result is not counted, and nothing is cached: each call runs the look-up again.
  return KindCast<CDB_animation>(found.GetNode());
}

TArray<CDB_animref*> CollectAnimRefs(const CDBNodePtr& node) {
  const CDBNode* parent = node.GetNode();
  // A null handle gives an empty array, so the result can be looped over untested. References
  // below the direct children are not collected.
  return parent ? ChildrenOfKind<CDB_animref>(*parent) : TArray<CDB_animref*>();
}

}  // namespace vost

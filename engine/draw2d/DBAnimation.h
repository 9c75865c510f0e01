#pragma once

// The database kinds of the UI's sprite animations. A "ui_anim" node
// (CDB_animation) is one animated sprite: the atlas tile it draws ("box"),
// its timeline's frames per second ("fps"), the drawer's blend mode by name
// ("blend") and a tint ("color"). Its "anim_channel" children
// (CDB_animchannel) each drive one property of the sprite (scale, alpha,
// rotation or position offset) by the channel kind named in "channel"; a
// channel's "keyframe" children (CDB_keyframe) give the property's raw value
// ("value") at a frame ("frame"). A "ui_animref" node (CDB_animref) names an
// animation by URL ("link"), so that groups of animations can be put together
// elsewhere in the tree (CAnimManager binds one group per child of
// "/game.ui.anim").
//
// Every parameter is bound to a member, so the member holds the default from
// construction on and whatever reads or sets the parameter writes it. Children
// of other kinds are ignored by every query; keys are used in child order,
// never sorted. The evaluation, the application to a draw call and the curve
// view are AnimEvaluate.cpp and AnimCurveView.cpp.
//
// A channel caches its channel id the first time one is needed and keeps it
// for its whole life, even when "channel" changes later. Queries return
// uncounted node pointers: the tree keeps the nodes alive. Main thread only.

#include "database/DBNode.h"
#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

namespace vost {

class CAnimCurve;
class CDBManager;
class CDrawBase;

/// One key of a channel: the raw value at a frame.
struct SAnimKey {
  Vec3 m_vValue;
  i32 m_iFrame = 0;
};

/// The raw value of `keys` (in list order, not sorted) at `frame`: from the
/// last key at or before the frame (else `def` from frame 0) towards the
/// next key by `curve`. Keys that all sit at frame 0 or below give `def`.
Vec3 AnimEvaluateKeys(const TArray<SAnimKey>& keys, i32 frame, const Vec3& def, const CAnimCurve& curve);

class CDB_keyframe : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "frame" 0, "value" (0, 0, 0).
  CDB_keyframe();
  TSmartPtr<CDBNode> Allocate() const override;

  i32 m_iFrame = 0;
  Vec3 m_vValue;
};

class CDB_animchannel : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "channel" empty, "interpolation" "linear"; no channel id yet.
  CDB_animchannel();
  TSmartPtr<CDBNode> Allocate() const override;

  /// The keyframe children, in child order.
  TArray<CDB_keyframe*> GetKeyframes() const;
  /// One key record per keyframe child, in child order.
  TArray<SAnimKey> GetKeys() const;
  /// The cached channel id; looked up in the current animation manager's
  /// name table on the first call (a name it lacks gives 1, alpha). Without
  /// a manager the answer is 1 and nothing is cached.
  u32 GetChannelId();
  /// The value at `frame` in drawer units (AnimEvaluate.cpp).
  Vec3 Evaluate(i32 frame);
  /// The channel's row of the curve view: its fill, samples of frames 0 to
  /// n - 1, key markers, the cursor at `frame`, the kind's name and the
  /// value (AnimCurveView.cpp). Nothing for n = 0.
  void DebugDraw(CDrawBase& draw, const Rect& rect, i32 frame, i32 n);

  String m_sChannel;
  String m_sInterpolation;
  /// -1 until the first GetChannelId.
  i32 m_iChannelId = -1;
};

class CDB_animation : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "box" empty, "fps" 30, "blend" "normal", "color" opaque white.
  CDB_animation();
  TSmartPtr<CDBNode> Allocate() const override;

  /// The channel children, in child order.
  TArray<CDB_animchannel*> GetChannels() const;
  /// The largest of the channels' last-key frames (the last key in child
  /// order, 0 for a channel without keys); -1 without channels.
  i32 GetLastFrame() const;
  /// Every key of every channel has a frame of at least -1.
  bool Validate() const;

  /// The first channel whose id is `id`, caching each channel's id on the
  /// way; null when none.
  CDB_animchannel* FindChannel(u32 id);
  /// The channel's value at `frame` in drawer units; without such a channel
  /// the kind's raw default, unconverted.
  Vec3 Evaluate(i32 frame, u32 id);
  /// Sets the drawer's blend mode, then for scale, position, rotation and
  /// alpha (in that order), when the animation has the channel: the scale
  /// pair and flag 0x10, an offset added to `position`, the angle and flag
  /// 0x20, or the alpha; and the colour word from the tint and the alpha so
  /// far. Without any channel the colour word stays as it was.
  void Apply(CDrawBase& draw, i32 frame, Vec2& position, u32& flags, float alpha);
  /// The curve view of the animation at `frame` inside `rect`: its name on
  /// top, one row per channel (AnimCurveView.cpp).
  void DebugDraw(CDrawBase& draw, const Rect& rect, i32 frame);

  String m_sBox;
  i32 m_iFps = 30;
  String m_sBlend;
  /// Alpha, red, green, blue.
  Color4 m_Color;
};

class CDB_animref : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "link" empty.
  CDB_animref();
  TSmartPtr<CDBNode> Allocate() const override;

  /// The animation "link" names in the application's database; null when it
  /// names nothing or a node of another kind.
  CDB_animation* Resolve() const;

  String m_sLink;
};

/// The "ui_animref" children of `node`, in child order.
TArray<CDB_animref*> CollectAnimRefs(const CDBNodePtr& node);

/// Registers "keyframe", "anim_channel", "ui_anim" and "ui_animref", in that
/// order, with `database`.
void RegisterAnimNodes(CDBManager& database);

}  // namespace vost

#pragma once

// The players of the UI's sprite animations. A CAnimSpritePlayer plays one
// "ui_anim" node (CDB_animation) on a timeline and draws its tile; a
// CAnimGroupPlayer holds the sprite players of one group (a child of
// "/game.ui.anim" whose "ui_animref" children name the animations) and hands
// every call on to them. CAnimManager makes and ticks the groups; screens
// start them with Play, so every player stays stopped until then.
//
// Time is kept in units of 1 / fps (frame = time * fps). Update advances the
// frame by the platform's base frame rate times dt times the speed, whatever
// the animation's "fps", and stops on the last frame: nothing loops. Step and
// Update do nothing while "fps" is below 1.
//
// A player holds its animation by weak reference: once the node is gone it
// draws nothing and answers (0, 0, 0), as an unbound one does. The tile is
// held weakly too and comes from the engine application's plate registry
// (the tile map the drawers draw from). Counted. Main thread only.

#include "database/DBNodePtr.h"
#include "draw2d/DBAnimation.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CDrawBase;
class CPlateTile;

class CAnimPlayer : public CRefObject {
 public:
  ~CAnimPlayer() override = default;
  CAnimPlayer(const CAnimPlayer&) = delete;
  CAnimPlayer& operator=(const CAnimPlayer&) = delete;

  /// The animation node's name when bound, else empty.
  virtual const String& GetName() const;
  /// Takes the animation `node` names: fps, last frame, time 0, speed 1; the
  /// playing flag stays. False (and unbound) for no node or one of another
  /// kind.
  virtual bool Bind(const CDBNodePtr& node);
  /// Moves the time by `frames`, kept within frame 0 and the last frame.
  virtual void Step(i32 frames);
  /// The curve view of the animation at the current frame.
  virtual void DebugDraw(CDrawBase& draw, const Rect& rect);
  /// The animation's value of channel `id` at `frame`; (0, 0, 0) unbound.
  virtual Vec3 GetValue(i32 frame, u32 id) const;
  /// Starts playing, from frame 0 with `rewind`.
  virtual void Play(bool rewind);
  virtual bool IsPlaying() const { return m_bPlaying; }
  /// Advances the time while playing; stops on the last frame.
  virtual void Update(float dt);
  /// Nothing here; the sprite player draws its tile.
  virtual void Draw(CDrawBase& draw, const Vec2& position);

  /// trunc(time * fps) within 0 and the last frame.
  i32 GetCurrentFrame() const;
  /// The bound animation, or null (unbound, or its node is gone).
  CDB_animation* GetAnimation() const { return m_wpAnimation.Get(); }
  float GetTime() const { return m_fTime; }
  float GetSpeed() const { return m_fSpeed; }
  i32 GetFps() const { return m_iFps; }
  i32 GetLastFrame() const { return m_iLastFrame; }

 protected:
  CAnimPlayer() = default;

  TWeakPtr<CDB_animation> m_wpAnimation;
  bool m_bPlaying = false;
  i32 m_iFps = 1;
  i32 m_iLastFrame = 1;
  float m_fTime = 0.0f;
  float m_fSpeed = 0.0f;
};

class CAnimSpritePlayer : public CAnimPlayer {
 public:
  CAnimSpritePlayer() = default;

  /// The base Bind, then the tile named by the animation's "box"; false
  /// when either fails.
  bool Bind(const CDBNodePtr& node) override;
  /// The tile centred on `position`, moved, scaled, turned and tinted by the
  /// animation at the current frame; then the drawer's plain blend mode.
  void Draw(CDrawBase& draw, const Vec2& position) override;

  CPlateTile* GetTile() const;

 private:
  TWeakPtr<CPlateTile> m_wpTile;
};

class CAnimGroupPlayer : public CAnimPlayer {
 public:
  CAnimGroupPlayer() = default;
  ~CAnimGroupPlayer() override;

  const String& GetName() const override { return m_sName; }
  /// A sprite player for each "ui_animref" child of `node` that resolves
  /// to an animation with a tile; true when at least one binds. The name is
  /// the node's once it has any references.
  bool Bind(const CDBNodePtr& node) override;
  void Step(i32 frames) override;
  /// Each player's view in its own row: the rectangle moves down by its
  /// height after each.
  void DebugDraw(CDrawBase& draw, const Rect& rect) override;
  void Play(bool rewind) override;
  void Update(float dt) override;
  /// Every sprite at the same position.
  void Draw(CDrawBase& draw, const Vec2& position) override;

  u32 GetPlayerCount() const { return m_aPlayers.GetCount(); }
  CAnimSpritePlayer* GetPlayer(u32 index) const;

 private:
  TArray<TSmartPtr<CAnimSpritePlayer>> m_aPlayers;
  String m_sName;
};

}  // namespace vost

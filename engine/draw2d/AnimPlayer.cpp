/*
 * Runs animation timelines and draws sprites from them. Bind copies the frame rate and last frame
 * from the animation node, Play raises the flag, Update moves the time, and drawing turns the time
 * into a whole frame for the animation to evaluate. A sprite player adds a tile to this. A group
 * owns sprite players and forwards calls to them, while its own inherited time and playing flag
 * keep their initial values.
 */
#include "draw2d/AnimPlayer.h"

#include "app/EngineGameApp.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/DrawBase.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "platform/Platform.h"

#include <new>

namespace vost {

namespace {

/// The rate timings are written for: the platform's, 30 without one.
float BaseFrameRate() {
  CPlatform* platform = CPlatform::Get();
  return static_cast<float>(platform ? platform->GetBaseFrameRate() : CPlatform::kBaseFrameRate);
}

// GetName returns a reference, so the empty answer needs a string that outlives the call.
const String& EmptyName() {
  static const String empty;
  return empty;
}

}  // namespace

// --- CAnimPlayer -------------------------------------------------------------------------------

const String& CAnimPlayer::GetName() const {
  const CDB_animation* animation = GetAnimation();
  return animation ? animation->GetName() : EmptyName();
}

bool CAnimPlayer::Bind(const CDBNodePtr& node) {
  CDB_animation* animation = KindCast<CDB_animation>(node.GetNode());
  // Assigned before the check, so a failed Bind also drops an earlier animation.
  m_wpAnimation = animation;
  if (!animation) return false;
  // The outcome changes nothing: keys below frame -1 still play.
  animation->Validate();
  // These are copies: a later change to the node shows in the timeline only after another Bind.
  m_iFps = animation->m_iFps;
  m_iLastFrame = animation->GetLastFrame();
  m_fTime = 0.0f;
  // The speed is 0 until the first Bind, and Update would not move the time with it.
  m_fSpeed = 1.0f;
  return true;
}

void CAnimPlayer::Step(i32 frames) {
  const float fps = static_cast<float>(m_iFps);
  // At 10 fps, a time of 0.5 stepped by 3 frames becomes 0.8. The playing flag plays no part, so a
  // stopped player can be stepped too.
  float time = m_fTime + static_cast<float>(frames) / fps;
  // Written as a negated test so that a NaN time also goes to 0.
  if (!(time > 0.0f)) time = 0.0f;
  const float end = static_cast<float>(m_iLastFrame) / fps;
  if (time > end) time = end;
  m_fTime = time;
}

void CAnimPlayer::DebugDraw(CDrawBase& draw, const Rect& rect) {
  if (CDB_animation* animation = GetAnimation()) animation->DebugDraw(draw, rect, GetCurrentFrame());
}

Vec3 CAnimPlayer::GetValue(i32 frame, u32 id) const {
  CDB_animation* animation = GetAnimation();
  return animation ? animation->Evaluate(frame, id) : Vec3{};
}

void CAnimPlayer::Play(bool rewind) {
  // Without a rewind, a player resting on its last frame stops again at the next Update.
  if (rewind) m_fTime = 0.0f;
  m_bPlaying = true;
}

void CAnimPlayer::Update(float dt) {
  if (!IsPlaying() || m_iFps < 1 || m_iLastFrame < 1) return;
  const float fps = static_cast<float>(m_iFps);
  // With a base rate of 30 and a dt of 1/30, the product in brackets is 1; at 15 fps the time
  // grows by 1/15, which is exactly one frame.
  m_fTime += (1.0f / fps) * (BaseFrameRate() * dt) * m_fSpeed;
  const float end = static_cast<float>(m_iLastFrame) / fps;
  if (m_fTime >= end) {
    m_fTime = end;
    m_bPlaying = false;
  }
}

void CAnimPlayer::Draw(CDrawBase& /*draw*/, const Vec2& /*position*/) {}

i32 CAnimPlayer::GetCurrentFrame() const {
  // A time of 0.5 at 15 fps gives 7.5, shown as frame 7.
  const float frames = m_fTime * static_cast<float>(m_iFps);
  // Compared as floats first: a time far past the end must not overflow.
  i32 frame = 0;
  if (frames >= static_cast<float>(m_iLastFrame)) {
    frame = m_iLastFrame;
  } else if (frames > 0.0f) {
    frame = static_cast<i32>(frames);
  }
  return frame < m_iLastFrame ? frame : m_iLastFrame;
}

// --- CAnimSpritePlayer -------------------------------------------------------------------------

bool CAnimSpritePlayer::Bind(const CDBNodePtr& node) {
  // The base must run first: it sets the animation whose box name is read below.
  if (!CAnimPlayer::Bind(node)) return false;
  CEngineGameApp* app = CEngineGameApp::Get();
  const CTileMap* tiles = app ? app->GetPlateRegistry() : nullptr;
  m_wpTile = tiles ? tiles->FindTile(GetAnimation()->m_sBox.GetCStr()) : nullptr;
  // On false for want of a tile the animation stays bound, so its values and curve view remain
  // available.
  return m_wpTile.Get() != nullptr;
}

CPlateTile* CAnimSpritePlayer::GetTile() const { return m_wpTile.Get(); }

void CAnimSpritePlayer::Draw(CDrawBase& draw, const Vec2& position) {
  CDB_animation* animation = GetAnimation();
  if (!animation) return;
  draw.m_iAlign = kAlignCentre;
  Vec2 at = position;
  u32 flags = 0;
  // Apply writes the blend mode, colour, scale and angle into the drawer, so it must come before
  // the tile is drawn. It shifts the local copy of the position, and the alpha of 1 holds unless
  // an alpha channel replaces it.
  animation->Apply(draw, GetCurrentFrame(), at, flags, 1.0f);
  draw.DrawTileScaledAt(at, m_wpTile.Get(), flags, 0);
  // Keeps the animation's blend mode from carrying over into later drawing.
  draw.SetRenderMode(0, 0);
}

// --- CAnimGroupPlayer --------------------------------------------------------------------------

CAnimGroupPlayer::~CAnimGroupPlayer() = default;

bool CAnimGroupPlayer::Bind(const CDBNodePtr& node) {
  const TArray<CDB_animref*> refs = CollectAnimRefs(node);
  if (refs.GetCount() == 0) return false;
  // Set before any sprite binds, so a group whose references all fail still has its name.
  m_sName = node.GetName();
  for (const CDB_animref* ref : refs) {
    CDB_animation* animation = ref->Resolve();
    if (!animation) continue;
    TSmartPtr<CAnimSpritePlayer> player = new (std::nothrow) CAnimSpritePlayer();
    // Appended without clearing, so a second Bind adds to the sprites already held.
    if (player && player->Bind(CDBNodePtr(animation))) m_aPlayers.Append(player);
  }
  return m_aPlayers.GetCount() > 0;
}

void CAnimGroupPlayer::Step(i32 frames) {
  for (const TSmartPtr<CAnimSpritePlayer>& player : m_aPlayers) player->Step(frames);
}

void CAnimGroupPlayer::DebugDraw(CDrawBase& draw, const Rect& rect) {
  Rect row = rect;
  for (const TSmartPtr<CAnimSpritePlayer>& player : m_aPlayers) {
    player->DebugDraw(draw, row);
    // `rect` is the first row, not the whole area: with y 100 and height 40, three sprites draw at
    // 100, 140 and 180.
    row.y += row.height;
  }
}

void CAnimGroupPlayer::Play(bool rewind) {
  for (const TSmartPtr<CAnimSpritePlayer>& player : m_aPlayers) player->Play(rewind);
}

void CAnimGroupPlayer::Update(float dt) {
  // Each sprite stops at its own end, so short ones rest on their last frame while longer ones
  // play on.
  for (const TSmartPtr<CAnimSpritePlayer>& player : m_aPlayers) player->Update(dt);
}

void CAnimGroupPlayer::Draw(CDrawBase& draw, const Vec2& position) {
  for (const TSmartPtr<CAnimSpritePlayer>& player : m_aPlayers) player->Draw(draw, position);
}

CAnimSpritePlayer* CAnimGroupPlayer::GetPlayer(u32 index) const {
  return index < m_aPlayers.GetCount() ? m_aPlayers[index].Get() : nullptr;
}

}  // namespace vost

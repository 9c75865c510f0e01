/*
 * Turns window pointers into touches in target units. Report carries each one through: it measures
 * the point from the picture's corner, drops a new pointer outside the picture, scales the rest,
 * offers new pointers to the shell's views, then finds or takes an id and calls OnTouch. Resize
 * sets the picture and both scales together, because Report combines them.
 */
#include "platform/linux/GameView.h"

#include "platform/Platform.h"
#include "platform/TouchEvent.h"
#include "platform/linux/PlatformViews.h"

#include <algorithm>

namespace vost {

namespace {

/// The next touch id; never reset while the process runs.
u32 g_uiNextTouchId = 0;

}  // namespace

CGameView::CGameView(u32 targetWidth, u32 targetHeight, u32 windowWidth, u32 windowHeight, CPlatform* platform)
    : m_uiTargetWidth(targetWidth),
      m_uiTargetHeight(targetHeight),
      // Until a window has a size, its pixels are the target's.
      m_Picture{0, 0, static_cast<i32>(targetWidth), static_cast<i32>(targetHeight)},
      m_pPlatform(platform) {
  // With a zero window side this changes nothing: the scales keep their 1.0 defaults, which match
  // a picture the size of the target.
  Resize(windowWidth, windowHeight);
}

void CGameView::Resize(u32 windowWidth, u32 windowHeight) {
  if (windowWidth == 0 || windowHeight == 0) return;
  m_Picture = Platform::FitPicture(m_uiTargetWidth, m_uiTargetHeight, windowWidth, windowHeight);
  m_dScaleInputX = static_cast<double>(m_uiTargetWidth) / m_Picture.m_iWidth;
  m_dScaleInputY = static_cast<double>(m_uiTargetHeight) / m_Picture.m_iHeight;
}

bool CGameView::IsPointerLive(u64 key) const {
  for (const SPointer& pointer : m_aPointers) {
    if (pointer.m_uiKey == key) return true;
  }
  return false;
}

u32 CGameView::GetNextTouchId() { return g_uiNextTouchId; }

u32 CGameView::FindOrAddPointer(u64 key) {
  for (const SPointer& pointer : m_aPointers) {
    if (pointer.m_uiKey == key) return pointer.m_uiId;
  }
  const u32 id = g_uiNextTouchId;
  if (!m_aPointers.Append(SPointer{key, id})) return kNoId;
  // The counter moves only after a successful Append, so a refused pointer uses up no id. The mask
  // takes 65535 back to 0 and keeps ids clear of kNoId.
  g_uiNextTouchId = (id + 1) & 0xFFFF;
  return id;
}

void CGameView::RemovePointer(u64 key) {
  for (u32 i = 0; i < m_aPointers.GetCount(); ++i) {
    if (m_aPointers[i].m_uiKey == key) {
      m_aPointers.RemoveAt(i);
      return;
    }
  }
}

void CGameView::Report(u64 key, u32 mode, float x, float y) {
  const double w = m_Picture.m_iWidth, h = m_Picture.m_iHeight;
  double px = x - m_Picture.m_iX, py = y - m_Picture.m_iY;
  const bool live = IsPointerLive(key);
  if (!live && (px < 0.0 || py < 0.0 || px >= w || py >= h)) return;
  // A new pointer at exactly w was turned away above, but a held one may be clamped to w itself.
  // With a target 640 wide and a picture 960 wide, px 960 becomes 640, the full target width.
  px = std::clamp(px, 0.0, w);
  py = std::clamp(py, 0.0, h);
  const float gameX = static_cast<float>(px * m_dScaleInputX);
  const float gameY = static_cast<float>(py * m_dScaleInputY);
  // The shell's views over the game come first (target units are display
  // pixels); a pointer the game holds stays the game's.
  if (!live && Platform::TouchViews(key, mode, gameX, gameY)) return;
  const u32 id = FindOrAddPointer(key);
  if (id == kNoId) return;
  CPlatform* platform = m_pPlatform ? m_pPlatform : CPlatform::Get();
  if (platform) platform->OnTouch(MakeTouchCode(mode, id), gameX, gameY);
  if (mode == kTouchPhaseEnded) RemovePointer(key);
}

}  // namespace vost

/*
 * Composes the floor map on screen and turns touches into its pan and zoom. Each draw takes the
 * window's size, has ReadSettings make whatever target or settings are absent, takes the turn from
 * the camera, lays the painted target down and puts the markers over it. Input moves no pixels
 * itself: drags and pinches change m_vPan, counted in cells along the screen's axes, and the zoom
 * in the settings object, and GetViewCentre turns the pan into a world point. The angle must be
 * set before that point is asked for. Until ReadSettings has made the settings, touches, Pan and
 * Zoom do nothing.
 */
#include "frontend/UIMinimap.h"

#include "app/DBLookup.h"
#include "database/MetaData.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "foundation/FourCC.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

/// The box-fade-out program that fades the picture towards its window's
/// edges.
constexpr i32 kBoxFadeout = static_cast<i32>(FourCC("aFAD"));
// The mirror in x goes with the negated first row SetAngle writes to m_afTurn. Changing one
// without the other would part the markers from the picture.
constexpr u32 kPictureFlags = kTileRotated | kTileMirrorX;
constexpr float kFullTurn = 6.283f;
/// Below this squared length a camera axis has no heading on the ground.
constexpr float kNoHeading = 1e-6f;

/// The map's angle for a camera of world rotation `view`: what lies ahead
/// of the camera on the ground stands above the map's centre, and what
/// lies to its right to the right. A camera's z axis is the way it looks,
/// so its ground heading (x, z) turns the map by atan2(x, z); taken on the
/// ground alone, a tilted camera keeps its heading, and one looking
/// straight down leads by its up axis, the screen's up.
float MapAngle(const Matrix43& view) {
  Vec3 ahead = view[2];
  if (ahead.x * ahead.x + ahead.z * ahead.z < kNoHeading) ahead = view[1];
  const float a = std::atan2(ahead.x, ahead.z);
  // atan2 answers within half a turn either way; negative angles move up a full turn. A camera
  // looking along -x gives -1.571, stored as 4.712.
  return a < 0.0f ? a + kFullTurn : a;
}

}  // namespace

TSmartPtr<UIMinimap> UIMinimap::Create(IGameServices& services) {
  return TSmartPtr<UIMinimap>(new (std::nothrow) UIMinimap(services));
}

UIMinimap::UIMinimap(IGameServices& services) : m_Services(services) {
  m_iTouchId = -1;
  m_bBoundsDirty = 1;
  // m_iMode is still 0 here, so this counts as a mode change and fills in the start window and its
  // diagonal, about 689.6 for 600 x 340.
  SetMode(kModeMap, false);
}

UIMinimap::~UIMinimap() {
  m_PreviousFirstFinger.Reset();
  m_FirstFinger.Reset();
  m_afPings.Clear();
  m_spSettings.Reset();
  m_spTargetDraw.Reset();
  m_spTarget.Reset();
}

// Looked up anew on each call, so a changed setting counts from the next draw.
bool UIMinimap::IsEnabled() const {
  const CDBNodePtr settings = GetDBNode(m_Services.GetEngineApp(), kUserSettingsPath);
  const CMetaData* values = settings.Get();
  return !values || values->GetBool(kShowSetting, true);
}

// --- Mode, showing, settings ------------------------------------------------------------------

void UIMinimap::Show(bool show) {
  // Only the step from hidden to shown recentres. Show(true) on a map already shown keeps the
  // player's pan, which DrawMap relies on when it calls SetMode for a larger window.
  if (show && !m_bShown) {
    m_vPan = Vec2{};
    m_bBoundsDirty = 1;
  }
  m_bShown = show ? 1 : 0;
}

void UIMinimap::SetMode(i32 mode, bool show) {
  Show(show);
  // Asking for the current mode again changes the showing alone; target, settings and pan stay.
  if (mode == m_iMode) return;
  m_vPan = Vec2{};
  m_spTarget.Reset();
  m_spTargetDraw.Reset();
  m_spSettings.Reset();
  m_iMode = mode;
  if (mode != kModeMap) return;
  m_aiWindow[0] = m_aiCached[0] = kStartWidth;
  m_aiWindow[1] = m_aiCached[1] = kStartHeight;
  m_fDiagonal = std::sqrt(float(kStartWidth * kStartWidth + kStartHeight * kStartHeight));
}

bool UIMinimap::ReadSettings() {
  // A null target is the signal to make one, sized from m_aiWindow, so the window must be stored
  // before this call.
  if (!m_spTarget && m_iMode == kModeMap) {
    const i32 hw = m_aiWindow[0] >> 1;
    const i32 hh = m_aiWindow[1] >> 1;
    // The region is a square about as wide as the window's diagonal, so the picture still fills
    // the corners whatever its turn. For 600 x 340 the halves 300 and 170 give r = 344 and a
    // region of 688.
    const i32 r = static_cast<i32>(std::sqrt(float(hw * hw + hh * hh)));
    m_aiRegion[0] = m_aiRegion[1] = 2 * r;
    // Rounded up to an even number and capped: r = 345 gives 346, a target 692 wide, while the
    // region stays 690.
    m_fHalfSide = static_cast<float>(std::min((r + 1) & ~1, kMaxHalfSide));
    m_fDiagonal = std::sqrt(float(m_aiWindow[0]) * float(m_aiWindow[0]) + float(m_aiWindow[1]) * float(m_aiWindow[1]));
    const u32 side = static_cast<u32>(2.0f * m_fHalfSide);
    m_aiCached[0] = m_aiWindow[0];
    m_aiCached[1] = m_aiWindow[1];
    SRenderTargetDesc desc;
    desc.m_uKind = IRenderTarget::kTypeColor;
    desc.m_uFlags = kTargetFlags;
    desc.m_uWidth = side;
    desc.m_uHeight = side;
    desc.m_uSharedDepthBuffer = 0xFFFFFFFFu;
    desc.m_iSampleCount = 1;
    CRenderDevice* device = CRenderDevice::Get();
    m_spTarget = device ? device->CreateRenderTarget(desc) : TSmartPtr<IRenderTarget>();
    // The drawer's screen size is the target's side, so a new target needs a new drawer.
    m_spTargetDraw.Reset();
    if (m_spTarget) {
      m_spTargetDraw = new (std::nothrow) CDraw2D(kTargetQuads, true, 1.0f, 1.0f);
      if (m_spTargetDraw) {
        m_spTargetDraw->Init(nullptr, m_Services.GetPlateRegistry(), false);
        m_spTargetDraw->SetScreenSize(Rect{0.0f, 0.0f, float(side), float(side)}, false);
      }
    }
  }
  // The zoom lives in this object. It therefore survives the loss of the target, but not a mode
  // change or a window that outgrows the cached size.
  if (!m_spSettings) {
    m_spSettings = new (std::nothrow) CMinimapSettings();
    if (m_spSettings) m_spSettings->Read(GetDBNode(m_Services.GetEngineApp(), kSettingsPath));
  }
  // The drawer is not part of the answer: after true, GetTargetDrawer may still give null if
  // memory ran out.
  return m_spTarget && m_spSettings;
}

// Leaves the drawer and settings alone; the next ReadSettings in map mode sees the null target and
// makes target and drawer anew.
void UIMinimap::ReleaseTarget() { m_spTarget.Reset(); }

void UIMinimap::OnAppActivity(const Event_Active& event) {
  if (event.m_uiInactive) ReleaseTarget();
}

void UIMinimap::Reset(const Event_PlatformD*) {
  ReleaseTarget();
  ReadSettings();
}

// --- The view ------------------------------------------------------------------------------------

void UIMinimap::SetAngle(float a) {
  m_fAngle = a;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // The turn GetOffset applies to (x, -z). At angle 0 it puts world +z up the screen and world +x
  // to the left.
  m_afTurn[0][0] = -c;
  m_afTurn[0][1] = -s;
  m_afTurn[1][0] = -s;
  m_afTurn[1][1] = c;
}

// Turns the pan from screen axes to world axes, clamps the moved point and turns what is left back
// into m_vPan. At angle 0, with the focus at x = 38, bounds ending at 40 and a pan of 5, the
// centre stops at 40 and the pan becomes 2.
Vec3 UIMinimap::GetViewCentre(CGameWorld& world) {
  const Vec3& p = world.GetFocusPoint();
  const float c = std::cos(m_fAngle);
  const float s = std::sin(m_fAngle);
  float dx = m_vPan.x * c + m_vPan.y * s;
  float dz = m_vPan.y * c - m_vPan.x * s;
  const CWorldGrid::SBounds& bounds = world.GetGrid().GetBounds();
  const float x = std::clamp(p.x + dx, float(bounds.m_iX), float(bounds.m_iX + bounds.m_iWidth));
  const float z = std::clamp(p.z + dz, float(bounds.m_iZ), float(bounds.m_iZ + bounds.m_iHeight));
  dx = x - p.x;
  dz = z - p.z;
  // The pan never points past the bounds, so dragging back answers at once.
  m_vPan = Vec2{dx * c - dz * s, dx * s + dz * c};
  return Vec3{p.x + dx, p.y, p.z + dz};
}

// Pixels from the window's centre, y downwards. At angle 0 with strides of 16, a point 3 units
// along +x and 2 along +z gives (-48, -32). Without settings the strides count as 0 and every
// point falls on the centre.
Vec2 UIMinimap::GetOffset(const Vec3& p, const Vec3& centre) const {
  const float rx = p.x - centre.x;
  const float ry = -(p.z - centre.z);
  const i32* stride = m_spSettings ? m_spSettings->m_aiCellStride : nullptr;
  const float sx = stride ? float(stride[0]) : 0.0f;
  const float sy = stride ? float(stride[1]) : 0.0f;
  return Vec2{sx * (m_afTurn[0][0] * rx + m_afTurn[0][1] * ry), sy * (m_afTurn[1][0] * rx + m_afTurn[1][1] * ry)};
}

// Tests against the unturned region, along the world's axes, so the answer does not depend on the
// angle. A region of 688 at stride 16 admits points less than 21.5 units away on each axis.
bool UIMinimap::IsInWindow(const Vec3& p, const Vec3& centre) const {
  if (!m_spSettings) return false;
  const i32* stride = m_spSettings->m_aiCellStride;
  return std::fabs((p.x - centre.x) * float(stride[0])) < 0.5f * float(m_aiRegion[0]) &&
         std::fabs((p.z - centre.z) * float(stride[1])) < 0.5f * float(m_aiRegion[1]);
}

void UIMinimap::Pan(const Vec2& v) {
  if (m_iMode != kModeMap || !m_bShown || !m_spSettings) return;
  const CMinimapSettings& s = *m_spSettings;
  // A zoom near zero counts as 1, which keeps the divisions below finite. The pan is not clamped
  // here; the next GetViewCentre does that.
  const float zoom = s.m_fZoom > 0.0001f ? s.m_fZoom : 1.0f;
  m_vPan.x += v.x / zoom * float(s.m_aiCellStride[0]);
  m_vPan.y += v.y / zoom * float(s.m_aiCellStride[1]);
}

void UIMinimap::Zoom(float step) {
  if (m_iMode != kModeMap || !m_bShown || !m_spSettings) return;
  CMinimapSettings& s = *m_spSettings;
  s.m_fZoom = std::min(CMinimapSettings::kMaxZoom, std::max(kMinPinchZoom, s.m_fZoom + 0.1f * step));
  // Offsets and drags read the cell strides, not the zoom, so the cell size is updated right after
  // each zoom change.
  s.UpdateCellSize();
}

// --- Drawing -------------------------------------------------------------------------------------

void UIMinimap::Draw(SUIDrawContext& context) {
  if (!IsEnabled() || m_iMode != kModeMap) return;
  const Rect& r = m_WindowRect;
  DrawMap(context, Vec2{r.x + 0.5f * r.width, r.y + 0.5f * r.height}, static_cast<i32>(r.width),
          static_cast<i32>(r.height));
}

void UIMinimap::DrawMap(SUIDrawContext& context, const Vec2& centre, i32 w, i32 h) {
  if (!m_bShown || !context.m_pDraw || !context.m_pWorld) return;
  m_aiWindow[0] = w;
  m_aiWindow[1] = h;
  // One side growing is enough. A smaller window keeps the target, and the clip cuts the picture
  // down.
  if (w > m_aiCached[0] || h > m_aiCached[1]) {
    // A larger window than any before: a larger target, and the settings
    // read again.
    SetMode(kModeMap, true);
    m_aiCached[0] = m_aiRegion[0] = w;
    m_aiCached[1] = m_aiRegion[1] = h;
    m_spSettings.Reset();
    m_spTarget.Reset();
    m_spTargetDraw.Reset();
  }
  if (!ReadSettings()) return;
  // The turn follows the camera; without one there is nothing to turn by.
  const CSGCamera* camera = context.m_pCamera;
  if (!camera || !camera->GetSpatial()) return;
  SetAngle(MapAngle(camera->GetSpatial()->m_World.m_Transform));

  CTexture* texture = m_spTarget->GetAsTexture();
  // The texture's size divides the coordinates below, so an empty one ends the draw here.
  if (!texture || texture->GetWidth() == 0 || texture->GetHeight() == 0) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect window{centre.x - float(w >> 1), centre.y - float(h >> 1), float(w), float(h)};
  // No early return follows, so the clip, angle and alignment set from here on are always put
  // back.
  draw.SetClipRect(window);

  const float tw = float(texture->GetWidth());
  const float th = float(texture->GetHeight());
  const float rx = float(m_aiRegion[0]);
  const float ry = float(m_aiRegion[1]);
  // Takes the region from the last rows of the target, which may be slightly larger. A 600 x 342
  // window has a region of 690 in a target of 692, so v runs from 2/692 to 1.
  const Rect uv{0.0f, (th - ry) / th, rx / tw, ry / th};
  const float sw = float(draw.m_rcScreen.w);
  const float sh = float(draw.m_rcScreen.h);
  const float alpha = std::clamp(context.m_fAlpha, 0.0f, 1.0f);
  draw.m_iAlign = kAlignCentre;
  draw.m_fAngle = m_fAngle;
  draw.m_uColor0 = PackWhite(alpha);
  if (sw > 0.0f && sh > 0.0f) {
    // The window's centre and half size as shares of the screen: 600 wide at x = 340 on a 1280
    // screen gives 0.5 and about 0.234 across.
    draw.SetShaderValue("mmap_origin", Vec2{(window.x + 0.5f * float(w)) / sw, (window.y + 0.5f * float(h)) / sh});
    draw.SetShaderValue("mmap_dims", Vec2{0.5f * float(w) / sw, 0.5f * float(h) / sh});
  }
  draw.SetRenderMode(0, kBoxFadeout);
  draw.DrawTextureUV(Rect{centre.x, centre.y, rx, ry}, uv, texture, kPictureFlags);
  // Back to the plain mode before the markers, which would otherwise start out under the fading
  // program.
  draw.SetRenderMode(0, 0);
  draw.m_iAlign = 0;

  // Asked for after SetAngle, because the pan is turned by the current angle.
  const Vec3 view = GetViewCentre(*context.m_pWorld);
  DrawMarkers(context, *context.m_pWorld, view, centre);
  DrawExitMarker(context, view, centre);
  // Clip and turn are lifted before the objectives, so the window's edge does not cut them.
  draw.ResetClipRect();
  draw.m_fAngle = 0.0f;
  DrawObjectives(context, *context.m_pWorld, view, centre);
}

// --- Update and input ------------------------------------------------------------------------------

void UIMinimap::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  // Walks from the end, so removing a ping does not make the loop skip another.
  for (u32 i = m_afPings.GetCount(); i-- > 0;) {
    m_afPings[i] -= dt;
    if (m_afPings[i] <= 0.0f) m_afPings.RemoveAt(i);
  }
  // A wave between 0 and 1 that repeats each second: phase 0.25 gives 1 and phase 0.75 gives 0.
  m_fPulse = (std::sin(m_fPulsePhase * kFullTurn) + 1.0f) * 0.5f;
  m_fPulsePhase += dt;
  if (m_fPulsePhase > 1.0f) {
    m_fPulsePhase -= 1.0f;
  } else if (m_fPulsePhase < 0.0f) {
    m_fPulsePhase += 1.0f;
  }
  // Starting at 0, the timer gives the first ping on the first update with time in it. New pings
  // come after the ageing loop and so keep their full life; with 2 seconds of life every 1.44, two
  // overlap for 0.56.
  m_fPingTimer -= dt;
  if (m_fPingTimer < 0.0f) {
    m_fPingTimer = kPingInterval;
    m_afPings.Append(kPingLife);
  }
}

bool UIMinimap::OnTap(SUIInputContext& context) {
  CTrackedTouch* touch = context.m_pTouch;
  if (!touch || !m_spSettings || m_iMode != kModeMap || !m_bShown) return false;
  const Vec2& at = touch->m_Current.m_vScreen;
  // The newest finger is the one followed. Storing its position at once keeps the first drag from
  // jumping by the distance to an older touch.
  if (touch->m_bFresh) {
    m_vLastTouch = at;
    m_iTouchId = touch->m_iId;
  } else if (touch->m_iId != m_iTouchId) {
    return false;
  }
  const i32* stride = m_spSettings->m_aiCellStride;
  switch (touch->m_iState) {
    case CTrackedTouch::kDrag:
      // Pixels over stride gives cells: 32 pixels to the right at stride 16 adds 2, and the
      // picture follows the finger.
      m_vPan.x += (at.x - m_vLastTouch.x) / float(stride[0]);
      m_vPan.y += (at.y - m_vLastTouch.y) / float(stride[1]);
      m_vLastTouch = at;
      return true;
    case CTrackedTouch::kPairPrimary:
      // Zero means no distance measured yet, so the pinch's first call only measures and does not
      // zoom.
      m_fPinchDistance = 0.0f;
      m_FirstFinger = touch;
      return false;
    case CTrackedTouch::kPairSecondary:
      return OnPinch(*touch);
    default:
      return false;
  }
}

bool UIMinimap::OnPinch(CTrackedTouch& touch) {
  if (!touch.m_bDown) {
    // When the second finger lifts, the first is remembered, so a second finger put down again can
    // resume the pinch without a new primary report.
    m_PreviousFirstFinger = m_FirstFinger;
    m_FirstFinger.Reset();
    return false;
  }
  const CTrackedTouch* first = m_FirstFinger.Get();
  if (!first) {
    m_FirstFinger = m_PreviousFirstFinger;
    m_fPinchDistance = 0.0f;
    return false;
  }
  CMinimapSettings& s = *m_spSettings;
  const Vec2 a = first->m_Current.m_vScreen;
  const Vec2 b = touch.m_Current.m_vScreen;
  const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  const Vec2 m{0.5f * (a.x + b.x), 0.5f * (a.y + b.y)};
  const Vec2 middle{m_WindowRect.x + 0.5f * m_WindowRect.width, m_WindowRect.y + 0.5f * m_WindowRect.height};
  const float c = std::cos(m_fAngle);
  const float sn = std::sin(m_fAngle);
  if (m_fPinchDistance <= 0.0f) {
    m_fPinchDistance = d;
  } else {
    // Spreading the fingers from 200 to 232 pixels adds 32 / 64 = 0.5 to the zoom.
    s.m_fZoom = std::min(CMinimapSettings::kMaxZoom,
                         std::max(kMinPinchZoom, s.m_fZoom + (d - m_fPinchDistance) / kPinchPixels));
    s.UpdateCellSize();
    // Where the map point under the last midpoint now lies: moving the pan
    // by what separates it from the fingers keeps it under them.
    const Vec2 turned{m_vPinchAnchor.x * c - m_vPinchAnchor.y * sn, m_vPinchAnchor.x * sn + m_vPinchAnchor.y * c};
    const Vec2 previous{middle.x + turned.x * float(s.m_aiCellStride[0]),
                        middle.y + turned.y * float(s.m_aiCellStride[1])};
    // With the midpoint resting 100 pixels right of the middle, a stride going from 20 to 24
    // carries its map point out to 120. The pan then changes by -20 / 24 cells, which brings the
    // point back under the fingers.
    m_vPan.x += (m.x - previous.x) / float(s.m_aiCellStride[0]);
    m_vPan.y += (m.y - previous.y) / float(s.m_aiCellStride[1]);
    m_fPinchDistance = d;
  }
  // Measured again on every call that gets this far, with the strides now in force, and stored
  // with the map's turn taken out, so the next call can apply whatever angle holds then.
  const Vec2 cells{(m.x - middle.x) / float(s.m_aiCellStride[0]), (m.y - middle.y) / float(s.m_aiCellStride[1])};
  m_vPinchAnchor = Vec2{cells.x * c + cells.y * sn, -cells.x * sn + cells.y * c};
  return true;
}

// --- The count label ---------------------------------------------------------------------------

void UIMinimap::DrawCountLabel(SUIDrawContext& context, const Rect& rect, i32 count) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  CPlateTile* icon = UIAtlas_GetTile(EUIImage::ICON_LEVEL);
  const float gap = UIScale::Float(kCountGap);
  const float iconWidth = draw.GetTileSize(icon).x;
  draw.SetFont(kCountFont);
  CTextBuilder& text = draw.GetTextBuilder().Start().AppendInt(count, false);
  // In a width of 100 with a gap of 8 and an icon of 20, the count has 72. A count 30 wide makes a
  // pair of 58 starting at 21; one 90 wide is held to 72 and the pair starts at the left edge.
  const float room = std::max(0.0f, rect.width - (gap + iconWidth));
  const float textWidth = std::min(text.Measure(), room);
  const float x = rect.x + 0.5f * rect.width - 0.5f * (iconWidth + gap + textWidth);
  const float y = rect.y + 0.5f * rect.height;
  draw.m_iAlign = kAlignCentreY;
  const float drawn = draw.DrawTile(Vec2{x, y}, icon, 0, 0);
  text.WriteFitted(x + drawn + gap, y, room, 0);
}

}  // namespace vost

#pragma once

// UIMinimap: the map of the current floor on the pause menu's map page. A
// top-down picture of the floor's walls and open ground around the view
// centre, painted into a square off-screen target every frame while the
// map is shown (UpdateResources, UIMinimapImage.cpp), drawn turned to the
// camera's heading and faded towards the edges of its window, with markers
// over it for the player and its pings, the other characters, stations,
// loose pickups, the exit and the open objectives (UIMinimapMarkers.cpp).
// One finger drags the view, two pinch the zoom, the gamepad's second
// stick pans it (through Pan); showing it recentres it on the player.
//
// Its window is the pause page's content rectangle, which the page hands
// over (SetWindowRect) before each draw: this folder does not see the HUD's.
//
// It also carries the count label the loadout page's cards and weapon panel
// draw as their rating badge; it lives with the screens' kit rather than
// the HUD because the front end draws it and may not include the HUD's
// folder.
//
// Counted (the pause menu's map page holds it). Owns its target, its target
// drawer and its settings; holds the pinch's touch records weakly. Main
// thread only, inside a frame's update, draw and input.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/MinimapSettings.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIGameSubClass.h"
#include "gameworld/WorldGrid.h"
#include "render/RenderTarget.h"

namespace vost {

class CDraw2D;
class CGameCharacter;
class CGameWorld;
class CPlateTile;
class IGameServices;
struct SUIDrawContext;

class UIMinimap : public UIGameSubClass {
 public:
  /// Font of the count.
  static constexpr i32 kCountFont = 5;
  /// Design units between the icon and the count.
  static constexpr float kCountGap = 8.0f;

  static constexpr const char* kSettingsPath = "/game.ui.minimap";
  static constexpr const char* kUserSettingsPath = "/savegame.settings";
  static constexpr const char* kShowSetting = "show_minimap";
  /// The only mode the map has.
  static constexpr i32 kModeMap = 1;
  /// The window the map assumes before its first draw.
  static constexpr i32 kStartWidth = 600;
  static constexpr i32 kStartHeight = 340;
  /// The target: four 8-bit channels, linear, clamped, no depth.
  static constexpr u32 kTargetFlags =
      IRenderTarget::kFlagAlpha | IRenderTarget::kFlagLinear | IRenderTarget::kFlagClamp | IRenderTarget::kFlag8Bit;
  static constexpr u32 kTargetQuads = 4096;
  static constexpr i32 kMaxHalfSide = 2048;
  /// Seconds between the player's pings, and each one's life.
  static constexpr float kPingInterval = 1.44f;
  static constexpr float kPingLife = 2.0f;
  /// The share of a ping's life over which it brightens.
  static constexpr float kPingRise = 0.35f;
  /// Pinch pixels a zoom step.
  static constexpr float kPinchPixels = 64.0f;
  static constexpr float kMinPinchZoom = 1.0f;
  /// The exit marker's colour word.
  static constexpr u32 kExitColor = 0xFFF9AA59u;
  /// Markers are held this far inside the window's diagonal.
  static constexpr float kEdgeInset = 4.0f;

  /// The player's "show_minimap" setting (on when missing).
  bool IsEnabled() const;
  /// A new map (mode 1, hidden) over `services`, which outlive it; null
  /// without memory.
  static TSmartPtr<UIMinimap> Create(IGameServices& services);

  explicit UIMinimap(IGameServices& services);
  ~UIMinimap() override;

  // --- Page operations ---------------------------------------------------------------------

  /// The picture, markers and exit clipped to the window, then the
  /// objectives; nothing when "show_minimap" is off, hidden, or without a
  /// camera (the turn needs it).
  void Draw(SUIDrawContext& context) override;
  /// Pings and pulse.
  void Update(SUIUpdateContext& context) override;
  /// One-finger drag and two-finger pinch; whether it took the touch.
  bool OnTap(SUIInputContext& context) override;
  /// The target goes when the application becomes inactive.
  void OnAppActivity(const Event_Active& event) override;
  /// The target made again (the settings kept).
  void Reset(const Event_PlatformD* event) override;
  /// Showing a hidden map recentres it and has the grid's bounds measured.
  void Show(bool show) override;

  // --- The map's own operations ------------------------------------------------------------

  /// Show(show); a new mode drops the target, drawer and settings and, for
  /// mode 1, returns the window to 600 x 340.
  void SetMode(i32 mode, bool show);
  /// Paints the picture from the world grid (UIMinimapImage.cpp).
  void UpdateResources(SUIDrawContext& context);
  /// Moves the view by `v` cells' worth of pixels at the zoom.
  void Pan(const Vec2& v);
  /// zoom + 0.1 step within [1, 10].
  void Zoom(float step);
  /// Makes the target, its drawer and the settings where missing; true
  /// when the target and the settings exist.
  bool ReadSettings();
  /// The world point at the map's centre: the focus point moved by the pan
  /// and held inside the grid's bounds; the pan is corrected to match.
  Vec3 GetViewCentre(CGameWorld& world);
  /// The map in the window of size (w, h) centred on `centre`.
  void DrawMap(SUIDrawContext& context, const Vec2& centre, i32 w, i32 h);
  /// The pause page's content rectangle, the window of the next draw.
  void SetWindowRect(const Rect& rect) { m_WindowRect = rect; }
  /// The offset from the window's centre of the world point `p`.
  Vec2 GetOffset(const Vec3& p, const Vec3& centre) const;
  /// Whether `p` lies inside the painted region.
  bool IsInWindow(const Vec3& p, const Vec3& centre) const;
  /// The turn of angle `a`.
  void SetAngle(float a);

  /// "ICON_LEVEL" and `count` in decimal beside it, the pair centred in
  /// `rect` and vertically centred on it, in the drawer's current colour;
  /// the count shrinks to fit what the icon and the gap leave of the
  /// width. Leaves the drawer's font and alignment (0x10) as it set them.
  static void DrawCountLabel(SUIDrawContext& context, const Rect& rect, i32 count);

  // --- State ---------------------------------------------------------------------------------

  IRenderTarget* GetTarget() const { return m_spTarget.Get(); }
  CDraw2D* GetTargetDrawer() const { return m_spTargetDraw.Get(); }
  CMinimapSettings* GetSettings() const { return m_spSettings.Get(); }
  bool IsShown() const override { return m_bShown != 0; }
  bool IsBoundsDirty() const { return m_bBoundsDirty != 0; }
  i32 GetMode() const { return m_iMode; }
  float GetAngle() const { return m_fAngle; }
  float GetHalfSide() const { return m_fHalfSide; }
  float GetDiagonal() const { return m_fDiagonal; }
  const i32* GetRegion() const { return m_aiRegion; }
  const i32* GetWindowSize() const { return m_aiWindow; }
  const i32* GetCachedSize() const { return m_aiCached; }
  const Vec2& GetPan() const { return m_vPan; }
  void SetPan(const Vec2& pan) { m_vPan = pan; }
  const TArray<float>& GetPings() const { return m_afPings; }
  float GetPulse() const { return m_fPulse; }

  /// The chunk walk's half extents for a region and stride (hx, hy).
  static void GetChunkSpan(const i32 (&region)[2], const i32 (&stride)[2], i32& hx, i32& hy);

 private:
  void DrawMarkers(SUIDrawContext& context, CGameWorld& world, const Vec3& centre, const Vec2& middle);
  void DrawCharacterMarker(SUIDrawContext& context, CGameCharacter& character, const Color4& color, CPlateTile* image,
                           const Vec3& centre, const Vec2& middle);
  void DrawIconMarker(SUIDrawContext& context, CPlateTile* image, const Vec3& position, const Color4& color,
                      const Vec3& centre, const Vec2& middle);
  void DrawPing(CDraw2D& draw, float life, float alpha, const Vec2& position, const Color4& color);
  void DrawExitMarker(SUIDrawContext& context, const Vec3& centre, const Vec2& middle);
  void DrawObjectives(SUIDrawContext& context, CGameWorld& world, const Vec3& centre, const Vec2& middle);
  /// The offset held inside the window's diagonal; `alpha` fades with how
  /// far it was moved.
  Vec2 HoldAtEdge(const Vec2& offset, float& alpha) const;
  /// Paints one chunk of cells whose first cell is (x0, z0) at pixel (px, py).
  void DrawChunk(CGameWorld& world, const CWorldGrid::SGridChunk& chunk, CDraw2D& draw, i32 px, i32 py, i32 x0, i32 z0);
  void ReleaseTarget();
  bool OnPinch(CTrackedTouch& touch);

  IGameServices& m_Services;
  TSmartPtr<IRenderTarget> m_spTarget;
  TSmartPtr<CDraw2D> m_spTargetDraw;
  TSmartPtr<CMinimapSettings> m_spSettings;
  float m_fDiagonal = 0.0f;
  float m_fHalfSide = 0.0f;
  i32 m_aiCached[2] = {kStartWidth, kStartHeight};
  i32 m_aiRegion[2] = {0, 0};
  i32 m_aiWindow[2] = {kStartWidth, kStartHeight};
  Rect m_WindowRect;
  TArray<float> m_afPings;
  float m_fPingTimer = 0.0f;
  float m_fPulsePhase = 0.0f;
  float m_fPulse = 0.0f;
  float m_fAngle = 0.0f;
  float m_afTurn[2][2] = {{-1.0f, 0.0f}, {0.0f, 1.0f}};
  i32 m_iMode = 0;
  u8 m_bShown = 0;
  u8 m_bBoundsDirty = 1;
  i32 m_iTouchId = -1;
  float m_fPinchDistance = 0.0f;
  Vec2 m_vLastTouch;
  Vec2 m_vPinchAnchor;
  Vec2 m_vPan;
  TWeakPtr<CTrackedTouch> m_FirstFinger;
  TWeakPtr<CTrackedTouch> m_PreviousFirstFinger;
};

}  // namespace vost

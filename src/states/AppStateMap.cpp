/*
 * Draws a menu of rows held in the database and runs the command of the row a touch ends on.
 * Drawing and touch handling both look the list up afresh, so a changed "cursor" takes effect at
 * the next draw or touch. They share no stored row positions: both derive them from kTop and
 * kRowStep, which ties the touch areas to what is drawn.
 */
#include "states/AppStateMap.h"

#include "app/DBLookup.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "render/RenderDevice.h"
#include "services/GameServices.h"

#include <new>

namespace vost {

namespace {

constexpr const char* kMenuPath = "map_menu";
/// Black at half and white at three tenths, through the drawer's packing.
constexpr float kDarkAlpha = 0.5f;
constexpr float kLightAlpha = 0.3f;

String RowText(const CDBNodePtr& row, const char* name) { return String(row->GetString(name, String::GetEmpty())); }

/// A band from `centre` outwards both ways, strongest at the centre.
void DrawBand(CDraw2D& draw, u32 rgb, float alpha, float centre, float y, float half, float height) {
  const u32 strong = (DrawColorByte(alpha) << 24) | rgb;
  // Same colour with zero alpha, so the fade changes only opacity; a plain 0 would drag the white
  // band towards black.
  const u32 clear = rgb;
  draw.m_iAlign = 0;
  draw.m_uColor0 = strong;
  draw.m_uColor1 = clear;
  draw.DrawRect(Rect{centre, y, half, height}, kTileGradientH | kTileGradientV, 0);
  draw.m_uColor0 = clear;
  draw.m_uColor1 = strong;
  draw.DrawRect(Rect{centre - half, y, half, height}, kTileGradientH | kTileGradientV, 0);
}

}  // namespace

CAppState* CAppStateMap::Create(const char* name, CApp* app) {
  return new (std::nothrow) CAppStateMap(name, IGameServices::Of(app));
}

CAppStateMap::CAppStateMap(const char* name, IGameServices* app)
    : CAppState(name, app ? app->GetEngineApp() : nullptr), m_pGameApp(app) {}

// "cursor" names the node whose children are the rows; an absent menu or empty cursor gives a null
// list, which callers must test.
CDBNodePtr CAppStateMap::GetList() const {
  const CDBNodePtr menu = GetDBNode(GetApp(), kMenuPath);
  if (!menu) return CDBNodePtr();
  const String cursor = RowText(menu, "cursor");
  if (cursor.IsEmpty()) return CDBNodePtr();
  return menu.ResolveString(cursor);
}

void CAppStateMap::OnDraw(const Event_Draw&, CContext*) {
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->SetClearColor(Color4{1.0f, 0.0f, 0.0f, 0.5f});
    device->Clear(true, true);
  }
  CDraw2D* draw = m_pGameApp ? m_pGameApp->GetDraw2D() : nullptr;
  if (!draw) return;
  draw->DrawBeginUntracked();
  const CDBNodePtr list = GetList();
  const Rect screen = draw->m_rcView;
  const float centre = screen.x + screen.width * 0.5f;
  float y = kTop;
  for (u32 i = 0; list && i < list.GetChildCount(); ++i) {
    const CDBNodePtr row = list.GetChild(i);
    DrawBand(*draw, 0x000000u, kDarkAlpha, centre, y, screen.width / 2.0f, kDarkHeight);
    // Half as wide as the dark band: on a 960-wide view it reaches 240 to each side of the centre,
    // the dark one 480.
    DrawBand(*draw, 0xFFFFFFu, kLightAlpha, centre, y + 1.0f, screen.width / 4.0f, kLightHeight);
    draw->SetFont(kFont);
    // Needed for each row, since DrawBand leaves this colour with zero alpha and the alignment at
    // 0.
    draw->m_uColor0 = 0xFFFFFFFFu;
    draw->m_iAlign = kAlignCentre;
    // Plain text: the label is shown as written, not looked up.
    draw->GetTextBuilder().Start(RowText(row, "text").GetCStr()).Write(centre, y + kTextDrop, 0);
    y += kRowStep;
  }
  draw->DrawEndUntracked(0);
}

void CAppStateMap::OnTouch(const STouchEvent& event, CContext*) {
  const float y = static_cast<float>(event.m_iY);
  // Must precede the cast: a touch slightly above the list would otherwise truncate to row 0, and
  // a larger negative has no defined u32 value.
  if (y < kTop) return;
  const u32 row = static_cast<u32>((y - kTop) / kRowStep);
  const CDBNodePtr list = GetList();
  if (!list || row >= list.GetChildCount() || event.m_uiState != kTouchEnded) return;
  CDBParser* parser = m_pGameApp ? m_pGameApp->GetParser() : nullptr;
  if (parser) parser->ParseLine(RowText(list.GetChild(row), "cmd"));
}

}  // namespace vost

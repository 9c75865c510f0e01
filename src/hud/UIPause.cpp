/*
 * Runs the pause page around two values: m_bOpen decides at once whether input is taken, while
 * m_fFade follows it in Update and decides whether and how strongly Draw paints. Open rebuilds the
 * buttons and starts the current page; Close only flips the state and lets Update drain the fade.
 * Input is offered to the store, the popups, the options page and the current page in that order,
 * and the page's own buttons get what is left. Draw also places those buttons and publishes the
 * content rectangle before the current page draws in it.
 */
#include "hud/UIPause.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "files/LocString.h"
#include "frontend/ScreenServices.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UIOperations.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "sound/SoundManager.h"
#include "sound/UISoundBank.h"

#include <strings.h>
#include <algorithm>
#include <new>

namespace vost {

namespace {

constexpr i32 kFontTitle = 12;
constexpr i32 kFontFloor = 8;
constexpr float kLogoScale = 0.7f;
/// The header bar's top and height, the content's top, in UI units.
constexpr float kHeaderTop = 60.0f;
constexpr float kHeaderHeight = 180.0f;
constexpr float kContentTop = 240.0f;
/// The outline reaches this far (unscaled) past the screen's sides.
constexpr float kOutlineOverhang = 40.0f;
constexpr float kOutlineThickness = 3.0f;
constexpr float kLogoInset = 20.0f;
constexpr float kTitleInset = 40.0f;
constexpr float kTextInset = 20.0f;
/// The "Deaccel" curve's two coefficients.
constexpr float kEaseC = 1.0f;
// In Ease, kEaseC is the value reached at t 1 and kEaseD the slope there. kEaseC must stay 1 for
// the header to come to rest in its place.
constexpr float kEaseD = 0.3f;

bool Is(const String& kind, const char* name) { return strcasecmp(kind.GetCStr(), name) == 0; }

}  // namespace

Rect UIPause::ms_ContentRect;

TSmartPtr<UIPause> UIPause::Create(IScreenServices& services) {
  return TSmartPtr<UIPause>(new (std::nothrow) UIPause(services));
}

UIPause::UIPause(IScreenServices& services) : m_Services(services), m_Popups(&services) {
  m_spMap = UIPauseMap::Create(services);
  m_spOptions = UIOptions::Create(services, true);
  m_spBackdrop = CScreenBlur::Create(kBackdropDownscale);
  m_spStore = UIStore::Create(services);
  // A borrowed pointer to the map page, not a counted one. It is null if the map could not be
  // made, so its users test it.
  m_pCurrent = m_spMap.Get();
}

UIPause::~UIPause() {
  m_spStore = nullptr;
  // Cleared before the map's reference is dropped, so the borrowed pointer never outlives its
  // page.
  m_pCurrent = nullptr;
  m_spMap = nullptr;
  m_spBackdrop = nullptr;
  m_Popups.Close();
  m_spOptions = nullptr;
  m_aEntries.Clear();
}

// --- Opening and closing ---------------------------------------------------------------------------

void UIPause::Open(const bool* options) {
  // A null `options` turns every option on.
  for (u32 i = 0; i < kOptionCount; ++i) m_abOptions[i] = options ? options[i] : true;
  // The fade is left alone: a page reopened while fading out climbs again from its present value.
  m_bOpen = 1;
  // The blurred picture is the game as it stood when the page opened.
  if (m_spBackdrop) m_spBackdrop->MarkDirty();
  // The entries of the last opening are still there and would otherwise appear twice.
  m_aEntries.Clear();
  if (m_abOptions[kOptionShowResume]) AddEntry("ui_pausebar_resume", EUIImage::ICON_CONTINUE, "resume", "");
  if (m_abOptions[kOptionShowOptions]) AddEntry("ui_pausebar_options", EUIImage::ICON_OPTIONS, "options", "");
  if (m_abOptions[kOptionShowGoHome]) AddEntry("ui_ingame_exit", EUIImage::ICON_RESTART, "dlg_gohome", "go_home");
  // -1 means no selection, which is also the state after a tap that hits no button.
  m_iSelected = m_aEntries.IsEmpty() ? -1 : 0;
  if (m_pCurrent) m_pCurrent->OnOpen();
  if (CSoundManager* sounds = m_Services.GetSoundManager()) sounds->PauseAll(false);
  PlayUISound(m_Services.GetUISoundEvents(), "MENU_action");
}

void UIPause::AddEntry(const char* caption, EUIImage icon, const char* kind, const char* argument) {
  SPauseEntry* entry = m_aEntries.AppendNew();
  // If the array cannot grow, the button is left out and the page opens without it.
  if (!entry) return;
  entry->SetCaption(caption);
  entry->m_pIcon = UIAtlas_GetTile(icon);
  entry->m_sKind = String(kind);
  entry->m_sArgument = String(argument);
}

void UIPause::Close(bool immediate) {
  // Input stops here, even though the page may still be fading on screen. The entries are kept so
  // that they can be drawn until the fade ends.
  m_bOpen = 0;
  if (immediate) m_fFade = 0.0f;
  if (m_pCurrent) m_pCurrent->OnClose();
}

// --- Update ------------------------------------------------------------------------------------------

void UIPause::Update(SUIUpdateContext& context) {
  // Ahead of the early return below, because the store must advance even when this page is closed.
  if (m_spStore) m_spStore->Update(context);
  // At 4 per second a full fade takes a quarter of a second: a step of 0.05 s moves it by 0.2.
  const float d = kFadeRate * context.m_fDt;
  if (m_bOpen) {
    m_fFade = std::min(m_fFade + d, 1.0f);
  } else {
    m_fFade -= d;
    if (m_fFade <= 0.0f) {
      // Held at 0 so that the next opening does not have to climb out of a negative value. The
      // sub-pages and buttons get no step from here on.
      m_fFade = 0.0f;
      return;
    }
  }
  if (m_pCurrent) m_pCurrent->Update(context);
  if (m_spOptions) m_spOptions->Update(context);
  for (u32 i = 0; i < m_aEntries.GetCount(); ++i) {
    // Set before the button's own update, so that the button sees this frame's selection.
    m_aEntries[i].m_bSelected = static_cast<i32>(i) == m_iSelected;
    m_aEntries[i].Update(context);
  }
  m_Popups.Update(context);
}

void UIPause::PreRender(SUIDrawContext& context) {
  // Tests m_bOpen and not the fade, so the picture is no longer refreshed while the page fades
  // out.
  if (!m_bOpen || !m_spMap || m_pCurrent != m_spMap.Get()) return;
  if (UIMinimap* minimap = m_spMap->GetMinimap()) minimap->UpdateResources(context);
}

// --- Drawing -----------------------------------------------------------------------------------------

float UIPause::Ease(float t) {
  // With the constants above this is 3p - 3.3p² + 1.3p³: fast at first, 0.8375 at t 0.5 and
  // exactly 1 at t 1, without overshoot.
  const float p = std::clamp(t, 0.0f, 1.0f);
  return p * (kEaseC + 2.0f) + p * p * p * (kEaseD - kEaseC + 2.0f) - p * p * (kEaseD - kEaseC + 4.0f);
}

void UIPause::Draw(SUIDrawContext& context) {
  if (m_fFade < kLeastFade || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const float saved = context.m_fAlpha;
  // Everything drawn with this context until the restore below takes the page's fade as its
  // opacity.
  context.m_fAlpha = m_fFade;
  if (m_spBackdrop && context.m_pSetup)
    draw.DrawElementFaded(m_spBackdrop.Get(), context.m_pSetup->RGB_TURQUISE, 0, m_fFade);

  const float sx = static_cast<float>(draw.m_rcScreen.x);
  const float sy = static_cast<float>(draw.m_rcScreen.y);
  const float sw = static_cast<float>(draw.m_rcScreen.w);
  const float sh = static_cast<float>(draw.m_rcScreen.h);
  const Rect bar{sx, sy + U(kHeaderTop), sw, U(kHeaderHeight)};
  const float top = sy + U(kContentTop);
  // Must be set before the current page draws, since UIPauseMap::Draw reads it back. With the
  // screen at y 0, 768 high and a scale of 1, the height is 768 - 240 = 528; a very low screen
  // still gets 200.
  ms_ContentRect = Rect{sx, top, sw, std::clamp(sh - top, kMinContentHeight, kMaxContentHeight)};
  // The context's opacity is already the fade, so the header gets the fade squared: 0.25 at half
  // fade.
  DrawHeader(draw, bar, std::clamp(m_fFade, 0.0f, 1.0f), m_fFade * context.m_fAlpha);
  if (m_pCurrent) m_pCurrent->Draw(context);

  const TArray<Rect> rects = UILayout::CornerButtonRow(draw, m_aEntries.GetCount(), Vec2{0.0f, 0.0f});
  for (u32 i = 0; i < m_aEntries.GetCount(); ++i) {
    // The places are worked out on each draw from the current screen; a button without a rectangle
    // in the row keeps its former one.
    if (i < rects.GetCount()) m_aEntries[i].m_Rect = rects[i];
    UIDraw::Button(context, m_aEntries[i], StringW());
  }
  Rect credits = UIDraw::StoreButtonRect(draw);
  // Moves the store button's usual place down below the header.
  credits.y += sy + U(kContentTop);
  m_Credits.m_Rect = credits;
  UIDraw::StoreButton(context, m_Credits);
  if (m_spOptions) m_spOptions->Draw(context);
  m_Popups.Draw(context);
  // Restored before the store draws, so the store appears at the caller's opacity and not at this
  // page's fade.
  context.m_fAlpha = saved;
  if (m_spStore) m_spStore->Draw(context);
}

void UIPause::DrawHeader(CDraw2D& draw, const Rect& bar, float t, float alpha) {
  draw.m_uColor0 = PackWhite(std::clamp(alpha, 0.0f, 1.0f));
  draw.m_iAlign = 0;
  // When the bar spans the screen, the overhang puts the outline's left and right sides out of
  // view and leaves two horizontal lines.
  draw.DrawRectOutline(Rect{bar.x - kOutlineOverhang, bar.y, bar.width + 2.0f * kOutlineOverhang, bar.height},
                       kSideLeft | kSideTop | kSideRight | kSideBottom, U(kOutlineThickness));
  // The logo slides in from the left and the texts from the right.
  const float out = 0.5f * bar.width * (1.0f - Ease(t));
  draw.m_iAlign = kAlignCentreY;
  draw.DrawTileScaled(kLogoScale, Vec2{bar.x + U(kLogoInset) - out, bar.y + 0.5f * bar.height},
                      UIAtlas_GetTile(EUIImage::LOGO_DRELVANE), 0, 0);
  const float x = bar.x + bar.width - U(kTitleInset) + out;
  draw.SetFont(kFontTitle);
  draw.m_iAlign = kAlignRight;
  CLocString title("ui_game_paused");
  draw.GetTextBuilder().Start(title.c_str()).Write(x, bar.y + U(kTextInset), 0);
  draw.SetFont(kFontFloor);
  draw.m_iAlign = kAlignRight | kAlignBottom;
  const StringW line = GetFloorLine();
  draw.GetTextBuilder().Start(line.GetCStr()).Write(x, bar.y + bar.height - U(kTextInset), 0);
}

StringW UIPause::GetFloorLine() {
  StringW line;
  // Without a current chapter the line begins at the comma.
  if (const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter()) line = chapter->GetDisplayName();
  line += u", ";
  CLocString floor("ui_floor");
  line += floor.c_str();
  line += u" ";
  line.AppendInt(FloorNumberShown(GetCurrentFloor()), false);
  return line;
}

// --- Input ---------------------------------------------------------------------------------------------

bool UIPause::OnTap(SUIInputContext& context) {
  if (!m_bOpen) return false;
  // Store, popups and options come first because they are drawn over the rest. The current page is
  // asked before the buttons, so a tap it takes never reaches them.
  if (m_spStore && m_spStore->OnTap(context)) return true;
  if (m_Popups.OnTouch(context)) return true;
  if (m_spOptions && m_spOptions->OnTap(context)) return true;
  if (m_pCurrent && m_pCurrent->OnTap(context)) return true;
  // A hit that does not activate the button falls through to the entries.
  if (m_Credits.HitTest(context) && m_Credits.m_bActivated) {
    ShowStore(context.m_pSounds);
    return true;
  }
  m_iSelected = -1;
  for (u32 i = 0; i < m_aEntries.GetCount(); ++i) {
    if (!m_aEntries[i].HitTest(context)) continue;
    m_iSelected = static_cast<i32>(i);
    if (m_aEntries[i].m_bActivated) {
      PlayUISound(context.m_pSounds, "MENU_action");
      RunEntry(i, context);
    }
    // Leaves without touching the entries again, as RunEntry may have led to their being rebuilt.
    break;
  }
  return true;
}

void UIPause::OnRelease(const STouchEvent* event) {
  // Passed on even when the page is closed, so a touch begun before closing still gets its
  // release.
  if (m_pCurrent) m_pCurrent->OnRelease(event);
}

bool UIPause::OnTouchDown(SUIInputContext& context) {
  if (!m_bOpen) return false;
  if (context.m_pTouch) context.m_pTouch->m_bClaimed = true;
  return true;
}

bool UIPause::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bOpen) return false;
  if (m_spStore && m_spStore->OnAction(event, context)) return true;
  if (m_Popups.OnAction(event, context)) return true;
  if (m_spOptions && m_spOptions->OnAction(event, context)) return true;
  if (m_pCurrent && m_pCurrent->OnAction(event, context)) return true;
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  // Without an input object no action matches, yet the key is still taken. For a key bound to
  // several actions, the first match in the chain below wins.
  auto bound = [&](u32 action) { return input && input->IsKeyBoundToAction(action, event); };
  if (bound(kActionPrevious)) {
    StepSelection(-1);
  } else if (bound(kActionNext)) {
    StepSelection(1);
  } else if (bound(kActionConfirm)) {
    // The selection may be -1 after a tap beside the buttons, and SetSelected accepts any value.
    if (m_iSelected >= 0 && static_cast<u32>(m_iSelected) < m_aEntries.GetCount()) {
      PlayUISound(context.m_pSounds, "MENU_action");
      RunEntry(static_cast<u32>(m_iSelected), context);
    }
  } else if (bound(kActionStore)) {
    ShowStore(context.m_pSounds);
  } else if (bound(kActionBack) || bound(kActionPause)) {
    if (context.m_pOperations) context.m_pOperations->Resume();
    PlayUISound(context.m_pSounds, "MENU_back");
  }
  return true;
}

void UIPause::StepSelection(i32 step) {
  const i32 count = static_cast<i32>(m_aEntries.GetCount());
  if (count == 0) return;
  i32 index = m_iSelected;
  // At most one full round, so it ends even if no entry can be selected. With three entries,
  // stepping 1 from 2 wraps to 0; from -1, stepping 1 gives 0 and stepping -1 gives 2.
  for (i32 n = 0; n < count; ++n) {
    index += step;
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    if (m_aEntries[static_cast<u32>(index)].CanSelect()) break;
  }
  m_iSelected = std::clamp(index, 0, count - 1);
}

void UIPause::ShowStore(CUISoundBank* sounds) {
  if (m_spStore) m_spStore->Show(true);
  PlayUISound(sounds, "MENU_action");
}

void UIPause::RunEntry(u32 index, SUIContext& context) {
  if (index >= m_aEntries.GetCount()) return;
  // A copy: resuming may reopen the page and rebuild the entries.
  const String kind = m_aEntries[index].m_sKind;
  if (Is(kind, "options")) {
    if (m_spOptions) m_spOptions->Show(true);
  } else if (Is(kind, "resume")) {
    if (context.m_pOperations) context.m_pOperations->Resume();
  } else if (Is(kind, "dlg_gohome")) {
    // Only opens the question; nothing is left from here.
    m_Popups.ShowByURL(kGoHomePopup, 0);
  }
}

void UIPause::OnAppActivity(const Event_Active& event) {
  if (m_spMap) m_spMap->OnAppActivity(event);
}

void UIPause::Reset(const Event_PlatformD* event) {
  if (m_spMap) m_spMap->Reset(event);
  if (m_spStore) m_spStore->Reset(event);
  if (m_spOptions) m_spOptions->Reset(event);
}

}  // namespace vost

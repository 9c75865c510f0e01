/*
 * Runs the page shown after the local player's death, and the moving quotes that scripts put on
 * screen. Update ages the quotes and moves the panel's opacity, m_Panel.m_fAlpha, which the
 * drawing and input code then read to decide what to do. The buttons are loaded lazily by the
 * first draw with a visible panel, because their layout needs the draw object. Taps and keys reach
 * the buttons only at full opacity, and both routes end in RunAction. A respawn does not hide the
 * panel itself: a later update sees the player alive and fades it out.
 */
#include "hud/UIGameOver.h"

#include "analytics/AnalyticsReporter.h"
#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "draw2d/Draw2D.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "files/LocString.h"
#include "floors/StageStats.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIDraw.h"
#include "frontend/UILayout.h"
#include "frontend/UIOperations.h"
#include "frontend/UIRating.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UIHudWidget.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "sound/UISoundBank.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

constexpr i32 kFont = 12;
/// Centred both ways.
constexpr i32 kQuoteAlign = 0x14;
constexpr i32 kTitleAlign = 12;
constexpr u32 kTitleFlags = 0x48;
/// The tint's flags argument.
constexpr u32 kTintSize = 8;
constexpr float kHalfTurn = 3.1415f;

u32 ColorWord(u32 rgb, float alpha) { return static_cast<u32>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24 | rgb; }

void Play(SUIInputContext& context, const char* sound) {
  if (context.m_pSounds) context.m_pSounds->Play(sound, 1.0f);
}

// Without an engine app the line is dropped silently.
void RunLine(IGameServices& services, const char* line) {
  if (CEngineGameApp* engine = services.GetEngineApp()) engine->ExecuteCommandLine(String(line));
}

}  // namespace

// Follows progress, not seconds: 0.25 gives about 0.71, 0.5 gives 1, and both ends are practically
// transparent, so a quote neither pops in nor out.
float UIQuote::GetAlpha() const { return std::clamp(std::sin(kHalfTurn * m_fTime), 0.0f, 1.0f); }

UIGameOverPanel::UIGameOverPanel() : m_spTint(CScreenBlur::Create(UIGameOver::kTintDownscale)) {}

TSmartPtr<UIGameOver> UIGameOver::Create(IScreenServices& services) {
  return TSmartPtr<UIGameOver>(new (std::nothrow) UIGameOver(services));
}

// The square makes the shrink start slowly and end fast: alpha 1/6 gives f = 0.5 and a scale of
// 1.5 + 0.75 = 2.25. From 1/3 on f stays 1 and the title rests at 1.5.
float UIGameOver::TitleScale(float alpha) {
  const float f = std::clamp(3.0f * alpha, 0.0f, 1.0f);
  return 1.5f + std::clamp(1.0f - f * f, 0.0f, 1.0f);
}

// Alpha 0.5 gives e = 0.8 * 0.25 * 2 = 0.4 and a factor of 0.8. The doubling makes the tint reach
// its limit of 1 near alpha 0.58, well before the panel is fully shown.
float UIGameOver::TintFactor(float alpha) {
  const float b = std::clamp(alpha, 0.0f, 1.0f);
  const float e = 0.8f * b * b * (3.0f - 2.0f * b);
  return std::clamp(2.0f * e, 0.0f, 1.0f);
}

// --- Quotes ---------------------------------------------------------------------------------

void UIGameOver::AddQuote(const StringW& text, const Vec2& start, float startScale, const Vec2& end, float endScale,
                          bool addQuotes, float duration) {
  // Also keeps zero and negative durations away from the division that makes the rate.
  if (duration < kMinQuoteSeconds) return;
  UIQuote* quote = m_aQuotes.AppendNew();
  if (!quote) return;
  quote->m_fRate = 1.0f / duration;
  quote->m_fStartScale = startScale;
  quote->m_fEndScale = endScale;
  quote->m_vStart = start;
  quote->m_vEnd = end;
  if (addQuotes) {
    quote->m_sText = u"\"";
    quote->m_sText += text;
    quote->m_sText += u"\"";
  } else {
    quote->m_sText = text;
  }
}

// The quote's opacity comes from its own progress alone; the context's opacity is not applied
// here.
void UIGameOver::DrawQuote(SUIDrawContext& context, const UIQuote& quote) {
  CDraw2D& draw = *context.m_pDraw;
  draw.SetPixelSnap(false);
  draw.SetFont(kFont);
  draw.m_iAlign = kQuoteAlign;
  draw.m_uColor0 = ColorWord(0xffffff, quote.GetAlpha());
  draw.m_fUniformScale = quote.GetScale();
  // The text goes through "%s" so that a percent sign in a script's quote is printed and not read
  // as a format.
  draw.DrawTextFlagsf(quote.GetPosition(), kTileScaled, u"%s", quote.m_sText.GetCStr());
  // The scale is state of the shared draw object, so it goes back to 1 for whatever is drawn next.
  draw.m_fUniformScale = 1.0f;
}

// --- Update ---------------------------------------------------------------------------------

void UIGameOver::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  m_Fade.Update(dt);
  // The index advances only when the quote stays. After a removal another quote that has not been
  // aged yet sits at `i`, and stepping on would skip it.
  for (u32 i = 0; i < m_aQuotes.GetCount();) {
    UIQuote& quote = m_aQuotes[i];
    // The rate is 1 / duration, so a quote of 4 s gains 0.25 a second and is removed in the update
    // that brings it to 1.
    quote.m_fTime = std::min(quote.m_fTime + quote.m_fRate * dt, 1.0f);
    if (quote.m_fTime >= 1.0f) {
      m_aQuotes.RemoveAt(i);
    } else {
      ++i;
    }
  }
  UpdatePanel(context);
}

void UIGameOver::UpdatePanel(SUIUpdateContext& context) {
  const CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  // With no local player the panel keeps its present opacity, and its buttons are not updated.
  if (!player) return;
  const float dt = context.m_fDt;
  if (player->GetVitals().IsDeadLongEnough()) {
    m_Panel.m_fAlpha = std::min(m_Panel.m_fAlpha + dt, 1.0f);
    // Reached on every update while the player stays dead, not just on the first.
    if (UIRating* rating = m_Services.GetRatingScreen()) rating->LoseLast();
  } else if (m_Panel.m_fAlpha > 0.0f) {
    m_Panel.m_fAlpha -= kFadeOutRate * dt;
    if (m_Panel.m_fAlpha <= 0.0f) {
      // An empty list is what makes DrawPanel load the buttons again, and -1 lets LoadButtons
      // select the first one the next time.
      m_Panel.m_aButtons.Clear();
      m_Panel.m_iSelected = -1;
      m_Panel.m_fAlpha = 0.0f;
      return;
    }
  }
  if (m_Panel.m_fAlpha <= 0.0f) return;
  for (u32 i = 0; i < m_Panel.m_aButtons.GetCount(); ++i) {
    UIGameOverButton& button = m_Panel.m_aButtons[i];
    // m_iSelected is the one source of the selection. The buttons' flags are rewritten from it
    // here, so a change made to a flag alone does not last.
    button.m_bSelected = static_cast<i32>(i) == m_Panel.m_iSelected;
    button.Update(context);
  }
}

// --- Draw -----------------------------------------------------------------------------------

void UIGameOver::Draw(SUIDrawContext& context) {
  // The fade goes down first, then the quotes, then the panel, which therefore covers both.
  if (!context.m_pDraw) return;
  m_Fade.Draw(*context.m_pDraw);
  for (const UIQuote& quote : m_aQuotes) DrawQuote(context, quote);
  DrawPanel(context);
}

void UIGameOver::DrawPanel(SUIDrawContext& context) {
  const float a = m_Panel.m_fAlpha;
  if (a <= 0.0f) return;
  CDraw2D& draw = *context.m_pDraw;
  // Kept so that the context's opacity can be put back once the buttons are drawn.
  const float entry = context.m_fAlpha;
  const float f = std::clamp(3.0f * a, 0.0f, 1.0f);
  const float tint = TintFactor(a);
  if (tint > 0.0f && m_Panel.m_spTint) {
    const Color4 red = context.m_pSetup ? context.m_pSetup->RGB_RED : Color4{1, 1, 0, 0};
    draw.DrawElementFaded(m_Panel.m_spTint.Get(), red, kTintSize, tint);
  }
  if (UIRating* rating = m_Services.GetRatingScreen()) {
    CStageStats::SStarFill stars[CStageStats::kStarCount];
    CStageStats::GetStarFills(1.0f, stars);
    // Copied by index, so both star counts must be at least 3, and a fourth star would need its
    // own entry here.
    const float fills[UIRating::kStarCount] = {stars[0].m_fFill, stars[1].m_fFill, stars[2].m_fFill};
    rating->Draw(&draw, fills, nullptr);
  }

  // The title follows the page's opacity as well as the panel's: entry 0.5 at panel alpha 0.2
  // gives 0.5 * 0.6 = 0.3.
  const float titleAlpha = std::clamp(entry * f, 0.0f, 1.0f);
  draw.m_uColor0 = ColorWord(0xffffff, titleAlpha);
  draw.m_uColor1 = ColorWord(0x7f7f7f, titleAlpha);
  draw.m_iAlign = kTitleAlign;
  // Takes the raw panel alpha, not `f`, since TitleScale applies the factor of 3 itself.
  draw.m_fUniformScale = TitleScale(a);
  draw.SetFont(kFont);
  CLocString title(kTitleKey);
  const SDrawIntRect& screen = draw.m_rcScreen;
  draw.GetTextBuilder()
      .Start(title.c_str())
      .Write(static_cast<float>(screen.x) + static_cast<float>(screen.w) * 0.5f,
             static_cast<float>(screen.y) + static_cast<float>(screen.h) * 0.5f, kTitleFlags);
  draw.m_fUniformScale = 1.0f;

  // Also refills the list after a Reset while the panel shows. If the database offers no buttons,
  // the list stays empty and the load is tried on each draw.
  if (m_Panel.m_aButtons.IsEmpty()) LoadButtons(draw);
  for (const UIGameOverButton& button : m_Panel.m_aButtons) UIDraw::Button(context, button, StringW());
  context.m_fAlpha = entry;
}

void UIGameOver::LoadButtons(CDraw2D& draw) {
  const CDBNodePtr node = GetDBNode(m_Services.GetEngineApp(), kButtonsPath);
  const u32 count = node.GetChildCount();
  // The row is laid out for the full count at once, and child `i` takes rectangle `i`.
  const TArray<Rect> rects = UILayout::CornerButtonRow(draw, count, Vec2{0.0f, 0.0f});
  for (u32 i = 0; i < count; ++i) {
    const CDBNodePtr child = node.GetChild(i);
    const String& name = child.GetName();
    UIGameOverButton* button = nullptr;
    // Names match regardless of case, so two children called "Quit" and "quit" share one button,
    // which ends up with the later child's caption, icon and action.
    for (UIGameOverButton& entry : m_Panel.m_aButtons) {
      if (strcasecmp(entry.m_sName.GetCStr(), name.GetCStr()) == 0) button = &entry;
    }
    if (!button) button = m_Panel.m_aButtons.AppendNew();
    // When no button can be added, those loaded so far are kept.
    if (!button) break;
    button->m_sName = name;
    button->SetCaption(CDBNode::GetStringByURL(child, CDBURL("caption"), String::GetEmpty()).GetCStr());
    button->m_pIcon = KindCast<CPlateTile>(child.GetBoxObject("icon", nullptr));
    button->m_sAction = CDBNode::GetStringByURL(child, CDBURL("action"), String::GetEmpty());
    if (i < rects.GetCount()) button->m_Rect = rects[i];
  }
  // A selection that is already set survives a reload; only a missing one becomes the first
  // button.
  if (m_Panel.m_iSelected < 0) m_Panel.m_iSelected = m_Panel.m_aButtons.IsEmpty() ? -1 : 0;
}

// --- Input ----------------------------------------------------------------------------------

bool UIGameOver::OnTap(SUIInputContext& context) {
  if (m_Panel.m_fAlpha <= 0.0f) return false;
  // Swallowed while the panel fades.
  if (m_Panel.m_fAlpha < 1.0f) return true;
  // A tap that hits no button leaves nothing selected, and the activate key then runs nothing.
  m_Panel.m_iSelected = -1;
  for (u32 i = 0; i < m_Panel.m_aButtons.GetCount(); ++i) {
    UIGameOverButton& button = m_Panel.m_aButtons[i];
    // The first button hit wins. It is selected even when the tap does not activate it.
    if (!button.HitTest(context)) continue;
    m_Panel.m_iSelected = static_cast<i32>(i);
    if (button.m_bActivated) {
      Play(context, "MENU_action");
      RunAction(static_cast<i32>(i), context);
    }
    break;
  }
  return true;
}

bool UIGameOver::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (m_Panel.m_fAlpha <= 0.0f) return false;
  if (m_Panel.m_fAlpha < 1.0f) return true;
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  // The key is still swallowed when there is no input object to look up its binding.
  if (!input) return true;
  if (input->IsKeyBoundToAction(kActionPrevious, event)) {
    Step(-1, context);
  } else if (input->IsKeyBoundToAction(kActionNext, event)) {
    Step(1, context);
  } else if (input->IsKeyBoundToAction(kActionActivate, event)) {
    Play(context, "MENU_action");
    RunAction(m_Panel.m_iSelected, context);
  }
  return true;
}

void UIGameOver::Step(i32 step, SUIInputContext& context) {
  Play(context, "MENU_action");
  const i32 n = static_cast<i32>(m_Panel.m_aButtons.GetCount());
  if (n == 0) return;
  const i32 selected = m_Panel.m_iSelected;
  i32 candidate = 0;
  // With nothing selected (-1), a step back goes to the last button and a step forward to the
  // first.
  if (step < 0) {
    candidate = selected <= 0 ? n - 1 : selected - 1;
  } else {
    candidate = selected + 1 >= n ? 0 : selected + 1;
  }
  // At most `n` tries, so the loop ends even with every button disabled. Adding `n` keeps the
  // remainder from going negative: from 0 with step -1 and n = 3 it gives 2.
  for (i32 tries = 0; tries < n && !m_Panel.m_aButtons[static_cast<u32>(candidate)].m_bEnabled; ++tries) {
    candidate = (candidate + step + n) % n;
  }
  // Nothing moves and no navigate sound plays when the search comes back to the button already
  // selected.
  if (candidate == selected) return;
  m_Panel.m_iSelected = std::clamp(candidate, 0, n - 1);
  Play(context, "MENU_navigate");
}

void UIGameOver::RunAction(i32 index, SUIInputContext& context) {
  if (index < 0 || index >= static_cast<i32>(m_Panel.m_aButtons.GetCount())) return;
  // A copy, so the text stays valid even if the command it runs clears the buttons.
  const String action = m_Panel.m_aButtons[static_cast<u32>(index)].m_sAction;
  if (strcasecmp(action.GetCStr(), kRespawn) != 0) {
    RunLine(m_Services, action.GetCStr());
    return;
  }
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!player) {
    if (context.m_pOperations) context.m_pOperations->RestartStage();
    return;
  }
  if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) {
    analytics->ReportFloorDeath(GetCurrentFloorEvent(), String(kRespawn), 1);
  }
  // Only the vitals change here; the panel goes once IsDeadLongEnough turns false, in UpdatePanel.
  player->GetVitals().FullRestore();
}

// Opacity and selected index stay, so a panel that is showing gets its buttons back on the next
// draw with the same index selected.
void UIGameOver::Reset(const Event_PlatformD*) { m_Panel.m_aButtons.Clear(); }

bool UIGameOver::OnBack(SUIInputContext&) { return m_Panel.IsVisible(); }

}  // namespace vost

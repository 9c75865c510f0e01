/*
 * Draws dialogue out of the world's three lists: the queue, the lines already shown and the voice
 * lines. Draw checks the drawer, set-up and world once for its helpers, then picks the queue's
 * head, the open history or the history button, in that order; the voice lines follow on their own
 * condition. DrawCurrentLine and DrawHistory work out place, fade and speaker and leave the layout
 * to DrawBubble or DrawPanel. The drawer keeps font, alignment, colour and render mode between
 * calls, so each step sets what it needs and puts the render mode back to 0.
 */
#include "hud/UIConversationBox.h"

#include "characters/GameCharacter.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/HudProjection.h"
#include "hud/UIVertexTransform.h"
#include "objects/GameObject.h"

#include <algorithm>

namespace vost {

u32 UIConversationBox::ms_uBubbleFrame = 0;

namespace {

constexpr i32 kFontText = 9;
constexpr i32 kFontSmall = 11;
constexpr i32 kAlignBottomCentre = 0x24;
constexpr i32 kAlignBottomRight = 0x22;
constexpr i32 kAlignBottomLeft = 0x21;
constexpr i32 kAlignBottomCentreBaseline = 0x34;
constexpr i32 kAdditive = 1;
constexpr u32 kAllCorners = 0xF;
/// A tap line shows its prompt only once it has stood this long.
constexpr float kTapPromptDelay = 0.12f;
constexpr float kBubbleWidth = 400.0f;
constexpr float kBubbleTextWidth = 300.0f;
constexpr float kSpeechTextWidth = 450.0f;

/// Rises to k at u = 1, then falls back by k - 1 for each unit after.
float Pop(float u, float k) { return k * std::min(u, 1.0f) - (k - 1.0f) * std::max(u - 1.0f, 0.0f); }

StringW Localised(const String& key) { return CLocString(key).ToString(); }

u32 Colour(const Color4& colour, float alpha) { return PackColor(colour, Clamp01(alpha)); }

bool Project(const SUIDrawContext& context, const Vec3& point, Vec2& out) {
  return ProjectToDrawer(context.m_pCamera, *context.m_pDraw, point, out);
}

/// The speaker's body while both the speaker and its body still exist.
CWorldObject* PresentActor(const CDialogueLine& line) {
  const CDialogueSpeaker* speaker = line.m_Speaker.Get();
  return speaker ? speaker->m_Actor.Get() : nullptr;
}

}  // namespace

void UIConversationBox::Draw(SUIDrawContext& context, bool cutscene) {
  // Cleared before the early return, so a draw that shows nothing leaves no old rectangle to be
  // hit-tested.
  m_HistoryButton = Rect{};
  m_Panel = Rect{};
  if (!context.m_pDraw || !context.m_pSetup || !context.m_pWorld) return;
  CDraw2D& draw = *context.m_pDraw;
  const CDialogue& dialogue = context.m_pWorld->GetDialogue();
  const Rect& view = draw.m_rcView;
  const float cx = view.x + view.width * 0.5f;
  const float bottom = view.y + view.height;

  if (!dialogue.GetQueue().IsEmpty()) {
    DrawCurrentLine(context, cutscene);
  } else if (m_bExpanded) {
    DrawHistory(context);
  } else if (!dialogue.GetShownLines().IsEmpty() && !cutscene) {
    m_HistoryButton = Rect{cx - 32.0f, bottom - 74.0f, 64.0f, 64.0f};
    draw.m_iAlign = kAlignBottomCentreBaseline;
    draw.m_uColor0 = PackWhite(Clamp01(context.m_fAlpha * 0.5f));
    draw.DrawTile(Rect{cx, bottom - 10.0f, 32.0f, 32.0f}, Image(EUIImage::LIGHTBLOB), 0, 0);
  }
  if (!dialogue.IsShowing()) DrawSpeechBubbles(context);
}

void UIConversationBox::DrawCurrentLine(SUIDrawContext& context, bool cutscene) {
  const CDialogueLine* line = context.m_pWorld->GetDialogue().GetQueue()[0].Get();
  if (!line) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& view = draw.m_rcView;
  const float cx = view.x + view.width * 0.5f;
  const float bottom = view.y + view.height;
  const float t = line->m_fElapsed;
  // A negative value marks a line that waits for a tap. For a timed line with d = 2, the v below
  // is 0.3 at t = 0.1, 1 in the middle and 0.3 again at t = 1.9.
  const float d = line->m_fShownTime;
  // Over the first third of a second it pops in, over the last third
  // before its time runs out it pops away.
  const float v = Clamp01(3.0f * t) - Clamp01(3.0f * (t - d) + 1.0f);

  CWorldObject* actor = PresentActor(*line);
  const CDialogueSpeaker* speaker = actor ? line->m_Speaker.Get() : nullptr;
  CPlateTile* portrait = speaker ? speaker->GetPortrait(line->m_sExpression) : nullptr;
  CPlateTile* orb = speaker ? speaker->m_OrbTile.Get() : nullptr;

  UIVertexTransform transform;
  if (cutscene && actor) {
    // v = 0 gives 0.9, v = 0.5 gives 1.01 and v = 1 settles at 1. The offset cancels the scaling
    // at the middle of the bottom edge, so the panel stays standing there.
    const float s = 0.9f + 0.1f * Pop(2.0f * v, 1.1f);
    transform.m_vScale = Vec2{s, s};
    transform.m_vOffset = Vec2{cx - cx * s, bottom - bottom * s};
    transform.Attach(&draw);
    DrawPanel(context, Clamp01(v), orb, portrait, line->m_sText, false);
    transform.Attach(nullptr);
  } else if (d >= 0.0f && actor) {
    // Pop peaks at 1.2 for v = 0.5, so the bubble grows from 0.1 to 1.18 and settles at 1. Its
    // bottom edge stays 50 units above the screen's bottom at each scale.
    const float s = 0.1f + 0.9f * Pop(2.0f * v, 1.2f);
    transform.m_vScale = Vec2{s, s};
    transform.m_vOffset = Vec2{cx - cx * s, bottom - 50.0f - bottom * s};
    transform.Attach(&draw);
    DrawBubble(context, Vec2{cx, bottom}, v, orb, portrait, line->m_sText, false);
    // The marker goes to the speaker's own point on the screen, so the transform has to be off
    // before it is drawn.
    transform.Attach(nullptr);
    DrawSpeakerMarker(context, actor);
  } else if (d >= 0.0f) {
    DrawBubble(context, Vec2{cx, bottom}, 1.0f, nullptr, nullptr, line->m_sText, false);
  } else {
    DrawPanel(context, 1.0f, orb, portrait, line->m_sText, t > kTapPromptDelay);
    if (actor) DrawSpeakerMarker(context, actor);
  }
}

// Everything is placed from the bottom edge y, so the height comes first. It is measured with the
// font and width the text is drawn with below; change them together.
float UIConversationBox::DrawBubble(SUIDrawContext& context, const Vec2& at, float alpha, CPlateTile* orb,
                                    CPlateTile* portrait, const String& key, bool history) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float a = alpha * context.m_fAlpha;
  const StringW text = Localised(key);
  draw.SetFont(kFontText);
  float h = draw.GetWrappedTextHeight(text.GetCStr(), kBubbleTextWidth) + 20.0f;
  float y = at.y;
  // In the history the box must also hold the half-size portrait, as the next item starts right
  // below it: a text 60 high gives h = 80, and a portrait 256 high raises that to 128.
  if (history && portrait) {
    h = std::max(h, draw.GetTileSize(portrait).y * 0.5f);
    y = at.y + h;
  } else if (history) {
    y = at.y + h;
  }
  const float x = at.x;
  m_Panel = Rect{x - kBubbleWidth * 0.5f, y - h, kBubbleWidth, h};

  draw.m_iAlign = kAlignBottomCentre;
  draw.m_uColor0 = Colour(setup.RGB_HEAVYDARK, a * 0.5f);
  draw.DrawRoundedBox(Rect{x, y, kBubbleWidth, h}, Image(EUIImage::LIGHTBLOB), kAllCorners);

  if (portrait) {
    const float pulse = setup.m_fPulse;
    draw.m_iAlign = kAlignBottomCentre;
    const Vec2 anchor{x - 160.0f, y};
    if (!orb) {
      draw.m_uColor0 = PackWhite(Clamp01(a));
      draw.DrawTileScaled(0.5f, anchor, portrait, 0, 0);
    } else {
      draw.m_uColor0 = PackWhite(Clamp01(a * (0.5f + 0.25f * setup.m_fAbsSine)));
      // The orb is added to the picture as a glow; without the return to mode 0 the portrait and
      // the text would be added too.
      draw.SetRenderMode(kAdditive, 0);
      draw.DrawTileScaled(0.5f, Vec2{anchor.x + 2.5f * pulse, anchor.y + 5.0f * pulse}, orb, 0, 0);
      draw.SetRenderMode(0, 0);
      // Both tiles are drawn at half size from the same bottom line, so their centres lie a
      // quarter of the height difference apart: an orb 256 high and a portrait 128 high give a
      // rise of 32.
      const float rise = (draw.GetTileSize(orb).y - draw.GetTileSize(portrait).y) * 0.25f;
      draw.m_uColor0 = PackWhite(Clamp01(a));
      draw.DrawTileScaled(0.5f, Vec2{x - 160.0f, y - 10.0f * pulse - rise}, portrait, 0, 0);
    }
  }

  draw.SetFont(kFontText);
  draw.m_uColor0 = Colour(setup.RGB_LIGHT, a);
  draw.m_iAlign = kAlignCentre;
  draw.DrawStringWrapped(x + 40.0f, y - h * 0.5f, kBubbleTextWidth, text.GetCStr());
  return h;
}

void UIConversationBox::DrawPanel(SUIDrawContext& context, float alpha, CPlateTile* orb, CPlateTile* portrait,
                                  const String& key, bool tapPrompt) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const Rect& view = draw.m_rcView;
  const float cx = view.x + view.width * 0.5f;
  const float bottom = view.y + view.height;
  const float a = alpha * context.m_fAlpha;
  const bool small = draw.IsSmallScreen();
  const float w = small && draw.IsWideScreen() ? 700.0f : 660.0f;
  const StringW text = Localised(key);
  draw.SetFont(small ? kFontSmall : kFontText);
  // A short line still gets a panel 110 high: a text height of 30 would give 70 and becomes 110,
  // while 90 gives 130.
  const float h = std::max(draw.GetWrappedTextHeight(text.GetCStr(), w - 200.0f) + 40.0f, 110.0f);

  draw.m_iAlign = kAlignBottomCentre;
  draw.m_uColor0 = Colour(setup.RGB_HEAVYDARK, a * 0.8f);
  UIDraw::FillRect(draw, Rect{cx, bottom, w, h});

  if (portrait) {
    const float pulse = setup.m_fPulse;
    const Vec2 anchor{cx - 0.4f * w, bottom};
    if (!orb) {
      draw.m_iAlign = kAlignBottomRight;
      draw.m_uColor0 = PackWhite(Clamp01(a));
      // For w = 660 the portrait's right edge is at cx - 200 and the text's area begins at cx +
      // 39.6 - 230 = cx - 190.4, so the two do not meet.
      draw.DrawTile(Vec2{anchor.x + 64.0f, bottom}, portrait, 0, 0);
    } else {
      draw.m_iAlign = kAlignBottomCentre;
      draw.m_uColor0 = PackWhite(Clamp01(a * (0.5f + 0.25f * setup.m_fAbsSine)));
      draw.SetRenderMode(kAdditive, 0);
      draw.DrawTile(Vec2{anchor.x + 5.0f * pulse, anchor.y + 10.0f * pulse}, orb, 0, 0);
      draw.SetRenderMode(0, 0);
      // The portrait is centred on its orb: it rises over a larger one and
      // sinks over a smaller one.
      const float rise = (draw.GetTileSize(orb).y - draw.GetTileSize(portrait).y) * 0.5f;
      draw.m_uColor0 = PackWhite(Clamp01(a));
      draw.DrawTile(Vec2{anchor.x + 2.5f * pulse, bottom - 5.0f * pulse - rise}, portrait, 0, 0);
    }
  }

  draw.m_uColor0 = Colour(setup.RGB_LIGHT, a);
  draw.m_iAlign = kAlignCentre;
  draw.DrawStringWrapped(cx + 0.06f * w, bottom - h * 0.5f, w - 200.0f, text.GetCStr());

  if (!tapPrompt) return;
  const Vec2 prompt{cx + w * 0.5f, bottom - 20.0f};
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = Colour(setup.RGB_LIGHT, a);
  draw.DrawRoundedBox(Rect{prompt.x, prompt.y, 100.0f, 40.0f}, Image(EUIImage::LIGHTBLOB), kAllCorners);
  draw.SetFont(kFontText);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = Colour(setup.RGB_HEAVYDARK, a);
  const StringW tap = Localised(String("ui_dialog_tap"));
  draw.DrawStringW(prompt.x, prompt.y, tap.GetCStr(), tap.GetLength());
}

// A character is marked half a unit above its hit height and slightly ahead of it, an object at
// its bare position. Tile and dots share the bottom-left alignment, so the dots' offset counts
// from the tile's own corner.
void UIConversationBox::DrawSpeakerMarker(SUIDrawContext& context, CWorldObject* speaker) {
  Vec3 point;
  if (const CGameCharacter* character = KindCast<CGameCharacter>(speaker)) {
    float width = 0.0f, height = 0.0f;
    character->GetMotion().GetHitSize(width, height);
    point = character->GetPosition() + character->GetForward() * 0.3f + Vec3{0, height + 0.5f, 0};
  } else if (const CGameObject* object = KindCast<CGameObject>(speaker)) {
    point = object->GetPosition();
  } else {
    return;
  }
  Vec2 at;
  if (!Project(context, point, at)) return;
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = kAlignBottomLeft;
  draw.m_uColor0 = PackWhite(Clamp01(context.m_fAlpha));
  draw.DrawTile(at, Image(EUIImage::LIGHTBLOB), 0, 0);
  draw.SetFont(kFontText);
  draw.m_uColor0 = PackColor(Color4{1, 0, 0, 0}, Clamp01(context.m_fAlpha));
  draw.DrawStringW(at.x + 9.0f, at.y - 5.0f, u"...", 3);
}

// y walks down the column in content coordinates, and fadeAt turns it into a point on the screen
// through the scroll area. Drawing uses that point, while ExtendContent takes y; mixing them would
// make the content's extent depend on the scrolling.
void UIConversationBox::DrawHistory(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const Rect& view = draw.m_rcView;
  const float cx = view.x + view.width * 0.5f;
  const float bottom = view.y + view.height;
  m_Scroll.SetRect(Rect{cx - 300.0f, bottom - 100.0f, 600.0f, 100.0f});
  // Items fade out towards the top of the screen.
  auto fadeAt = [&](Vec2& point, float y) {
    point = Vec2{cx, y};
    m_Scroll.ToView(point);
    // At the top k = 1 and the item is invisible, halfway down k = 0.5 gives 0.75, and at the
    // bottom it is opaque.
    const float k = Clamp01(1.0f - point.y / view.height);
    return 1.0f - k * k;
  };

  float y = view.y;
  Vec2 point;
  const float top = fadeAt(point, y);
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(Clamp01(top * 0.5f));
  draw.DrawTile(Vec2{point.x - 16.0f, point.y - 42.0f}, Image(EUIImage::LIGHTBLOB), 0, 0);
  m_Scroll.ExtendContent(Rect{cx, y, 32.0f, 32.0f});
  y += 32.0f;

  for (const TSmartPtr<CDialogueLine>& line : context.m_pWorld->GetDialogue().GetShownLines()) {
    // A line whose speaker or body has gone takes no room, since y does not move on. The test also
    // ensures that the speaker fetched next is not null.
    if (!line || !PresentActor(*line)) continue;
    const CDialogueSpeaker* speaker = line->m_Speaker.Get();
    const float fade = fadeAt(point, y);
    const float h = DrawBubble(context, point, fade, speaker->m_OrbTile.Get(),
                               speaker->GetPortrait(line->m_sExpression), line->m_sText, true);
    m_Scroll.ExtendContent(Rect{cx, y, 600.0f, h + 15.0f});
    y += h + 15.0f;
  }
  // Set last, because each DrawBubble above has put its own rectangle into m_Panel.
  m_Panel = Rect{cx - 300.0f, view.y, 600.0f, view.height};
}

void UIConversationBox::DrawSpeechBubbles(SUIDrawContext& context) {
  ++ms_uBubbleFrame;
  CGameWorld* world = context.m_pWorld;
  const TArray<TSmartPtr<CDialogueLine>>& bubbles = world->GetDialogue().GetVoiceLines();
  auto speakerOf = [&](const CDialogueLine& line) {
    CGameCharacter* character = KindCast<CGameCharacter>(line.m_Attached.Get());
    return character ? character : world->GetLocalPlayer();
  };
  for (const TSmartPtr<CDialogueLine>& line : bubbles) {
    UIFloatingMessages* list = line ? UIFloatingMessages::GetOrCreate(speakerOf(*line), context.m_pSetup) : nullptr;
    if (!list) continue;
    const float age = std::min(line->m_fElapsed, 1.0f);
    // A stamp from an earlier draw restarts the character's sum, so nothing has to reset the
    // stacks between frames.
    if (list->m_uBubbleFrame == ms_uBubbleFrame) {
      list->m_fBubbleStack += age;
    } else {
      list->m_uBubbleFrame = ms_uBubbleFrame;
      list->m_fBubbleStack = age;
    }
  }

  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const Rect& view = draw.m_rcView;
  for (const TSmartPtr<CDialogueLine>& line : bubbles) {
    CGameCharacter* character = line ? speakerOf(*line) : nullptr;
    UIFloatingMessages* list = UIFloatingMessages::GetOrCreate(character, context.m_pSetup);
    if (!list) continue;
    const float age = line->m_fElapsed;
    const float appear = std::min(4.0f * age, 1.0f);
    const float scale = age < 2.0f ? Pop(2.0f * Clamp01(1.5f * age), 1.2f) : 1.0f;
    const Vec3 point = character->GetMotion().GetEyePos() + Vec3{0, 1.0f + 0.75f * list->m_fBubbleStack, 0};
    // Taken off before the line can be skipped below, so a bubble that does not project still
    // leaves the right height to the next.
    list->m_fBubbleStack -= appear;
    Vec2 at;
    if (!Project(context, point, at)) continue;
    at.x = std::clamp(at.x, view.x, view.x + view.width);
    at.y = std::clamp(at.y, view.y, view.y + view.height);
    // The first draw puts the line straight at its point; after that each draw covers a tenth of
    // the way left, so 100 units become 90 and then 81.
    if (line->m_bPlaced) {
      line->m_vScreenPosition = line->m_vScreenPosition + (at - line->m_vScreenPosition) * 0.1f;
    } else {
      line->m_vScreenPosition = at;
      line->m_bPlaced = true;
    }
    const Vec2 p = line->m_vScreenPosition;
    const StringW text = Localised(line->m_sText);
    draw.SetFont(kFontText);
    // Tests the attachment itself, not the character from speakerOf: a line attached to something
    // other than a character floats over the local player, yet in this style.
    if (line->m_Attached.Get()) {
      draw.m_uColor0 = Colour(setup.RGB_LIGHT, context.m_fAlpha * appear);
      draw.m_iAlign = 0;
      const u32 flags = draw.m_uTextFlags;
      draw.m_uTextFlags = kTextShadow;
      draw.DrawStringWrapped(p.x - 10.0f, p.y, kSpeechTextWidth, text.GetCStr());
      draw.m_uTextFlags = flags;
    } else {
      draw.m_uColor0 = Colour(setup.RGB_NORMAL, context.m_fAlpha * appear);
      draw.m_iAlign = kAlignCentre;
      draw.DrawTileScaled(scale, Vec2{p.x - 140.0f, p.y}, Image(EUIImage::LIGHTBLOB), 0, 0);
      draw.m_iAlign = kAlignCentreY;
      draw.DrawStringWrapped(p.x - 100.0f, p.y, kSpeechTextWidth, text.GetCStr());
    }
  }
}

}  // namespace vost

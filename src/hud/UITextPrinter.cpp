/*
 * Applies script commands to a fixed set of text slots and draws their lines. OnCommand finds the
 * slot and passes the words to RunAction, which changes or queries that slot's state; Update then
 * advances fades and typing, and Draw shows the result. Drawing a slot needs its block height
 * first, because the anchor may depend on it, and then stacks the lines downward. Typing progress
 * is the pair m_iTypedLines and m_fTyped: the first is the index of the line being typed, the
 * second how far that line has come.
 */
#include "hud/UITextPrinter.h"

#include "draw2d/Draw2D.h"
#include "frontend/UIContext.h"
#include "gameworld/GameWorld.h"
#include "objects/ScriptArgs.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace vost {

namespace {

// The values index kSlotNames, kSlotAlign and the printer's m_aSlots, so a change of order here
// must be made in both tables too.
enum ESlot : u32 {
  kAll = 0,
  kTopRight = 1,
  kTopLeft = 2,
  kBottomLeft = 3,
  kBottomRight = 4,
  kTopCenter = 5,
  kBottomCenter = 6,
  kSubtitle = 7,
  kCenter = 8,
};

struct SSlotName {
  const char* m_pszName;
  const char* m_pszShort;
};
constexpr SSlotName kSlotNames[UITextPrinter::kSlotCount] = {
    {"all", "all"},      {"topright", "TR"},     {"topleft", "TL"},  {"bottomleft", "BL"}, {"bottomright", "BR"},
    {"topcenter", "TC"}, {"bottomcenter", "BC"}, {"subtitle", "ST"}, {"center", "C"},
};
/// The drawer's alignment words: right, left, horizontally centred, and
/// the undrawn slot's.
constexpr i32 kSlotAlign[UITextPrinter::kSlotCount] = {8, 10, 9, 9, 10, 12, 12, 12, 12};
constexpr const char* kBlankMark = "newline";
constexpr float kMinFadeSeconds = 0.0001f;

// Packs alpha into the top byte, then blue, green and red down to the lowest: opaque red is
// 0xFF0000FF. The colour's own alpha is ignored, so the caller multiplies it in. Fractions are cut
// off, so 0.5 becomes 127.
u32 ColorWord(const Color4& c, float alpha) {
  const auto byte = [](float v) { return static_cast<u32>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return byte(alpha) << 24 | byte(c.b) << 16 | byte(c.g) << 8 | byte(c.r);
}

/// The index of `name` in the 2D drawer's font set; 0 for a name that is
/// not in it.
u32 FontIndex(const IGameServices& services, const String& name) {
  CDraw2D* draw = services.GetDraw2D();
  return draw ? draw->GetFontIndex(name.GetCStr()) : 0;
}

}  // namespace

// --- Lines and slots ------------------------------------------------------------------------

bool SPrinterLine::IsBlank() const { return std::strstr(m_Text.GetKey().GetCStr(), kBlankMark) != nullptr; }

i32 SPrinterLine::GetShownLength() {
  if (IsBlank()) return 0;
  // Counted the same way as in DrawSlot, so the typing ends by the length that is drawn.
  return static_cast<i32>(std::char_traits<char16_t>::length(m_Text.c_str()));
}

u32 SPrinterSlot::GetVisibleCount() const {
  const u32 count = m_aLines.GetCount();
  if (m_uStyle != kTypewriter) return count;
  // The line being typed is visible as well, hence the extra one: 2 typed lines of 4 show 3. The
  // minimum covers the finished state, where 4 typed of 4 would give 5, and the empty slot, which
  // gives 0.
  return std::min(static_cast<u32>(std::max(m_iTypedLines, 0)) + 1, count);
}

bool SPrinterSlot::IsTyping() const {
  return m_uStyle == kTypewriter && m_iTypedLines < static_cast<i32>(m_aLines.GetCount());
}

// --- The printer ----------------------------------------------------------------------------

TSmartPtr<UITextPrinter> UITextPrinter::Create(IGameServices& services) {
  return TSmartPtr<UITextPrinter>(new (std::nothrow) UITextPrinter(services));
}

UITextPrinter::UITextPrinter(IGameServices& services) : m_Services(services) {
  // DrawSlot is given only the slot and needs its index for the anchor and the alignment, so each
  // slot carries its own.
  for (u32 i = 0; i < kSlotCount; ++i) m_aSlots[i].m_uIndex = i;
}

i32 UITextPrinter::FindSlot(const String& name) {
  for (u32 i = 0; i < kSlotCount; ++i) {
    if (name == kSlotNames[i].m_pszName || name == kSlotNames[i].m_pszShort) return static_cast<i32>(i);
  }
  return -1;
}

String UITextPrinter::OnCommand(CGameWorld* world, CSGCamera* camera, const String (&words)[kWordCount]) {
  const i32 slot = FindSlot(words[1]);
  if (slot < 0) return String();
  if (slot != kAll) return RunAction(static_cast<u32>(slot), world, camera, words);
  String answer;
  for (u32 i = 0; i < kSlotCount; ++i) {
    // The action runs inside the condition and the loop has no early exit, so each slot gets it
    // even after one has answered. For "is_typing" the answer is "1" when at least one slot types,
    // the undrawn slot 0 included.
    if (!RunAction(i, world, camera, words).IsEmpty()) answer = "1";
  }
  return answer;
}

String UITextPrinter::RunAction(u32 index, CGameWorld* world, CSGCamera* camera, const String (&words)[kWordCount]) {
  SPrinterSlot& slot = m_aSlots[index];
  const String& action = words[0];
  if (action == "print") {
    SPrinterLine line;
    line.m_Text.SetKey(words[2]);
    line.m_Color = slot.m_Color;
    line.m_uFont = slot.m_uFont;
    slot.m_aLines.Append(line);
  } else if (action == "clear") {
    // The typed characters stay: the next line may start part-typed.
    slot.m_aLines.Clear();
    slot.m_iTypedLines = 0;
  } else if (action == "style") {
    const float speed = ReadArgReal(words[3]);
    if (words[2] == "typewriter") {
      // Lines already on the screen count as typed, so with 3 lines present typing begins at the
      // next one printed. Repeating the style on a typewriter slot leaves its progress alone and
      // changes only the speed.
      if (slot.m_uStyle != SPrinterSlot::kTypewriter) slot.m_iTypedLines = static_cast<i32>(slot.m_aLines.GetCount());
      slot.m_uStyle = SPrinterSlot::kTypewriter;
      slot.m_fSpeed = speed == 0.0f ? kDefaultSpeed : speed;
    } else if (words[2] == "normal") {
      slot.m_uStyle = SPrinterSlot::kNormal;
      slot.m_fSpeed = speed == 0.0f ? kDefaultSpeed : speed;
    }
  } else if (action == "alpha") {
    const float target = ReadArgReal(words[2]);
    const float seconds = ReadArgReal(words[3]);
    if (seconds > kMinFadeSeconds) {
      // Starting from the present alpha lets a new fade take over from a running one without a
      // jump. From 1 to 0 over 2 s the rate is 0.5; after 1 s the progress is 0.5 and so is the
      // alpha.
      slot.m_fAlphaStart = slot.GetAlpha();
      slot.m_fAlphaTarget = target;
      slot.m_fAlphaProgress = 1.0f;
      slot.m_fAlphaRate = 1.0f / seconds;
    } else {
      slot.m_fAlphaStart = slot.m_fAlphaTarget = target;
      slot.m_fAlphaRate = 0.0f;
      // With the progress at 0 GetAlpha gives the target at once. This branch also keeps a zero
      // duration out of the division above.
      slot.m_fAlphaProgress = 0.0f;
    }
  } else if (action == "print_argb") {
    slot.m_Color = Color4{ReadArgReal(words[2]), ReadArgReal(words[3]), ReadArgReal(words[4]), ReadArgReal(words[5])};
  } else if (action == "print_font") {
    slot.m_uFont = FontIndex(m_Services, words[2]);
  } else if (action == "attach" || action == "attach_snapshot") {
    CSGGroup* scene = world ? world->GetSceneRoot() : nullptr;
    CSGObject* object = scene ? SG::FindByName(scene, words[2].GetCStr()) : nullptr;
    const CSGSpatialBlock* spatial = object ? object->GetSpatial() : nullptr;
    // A missing world, scene, object or spatial block ends the action before the slot is touched,
    // so an earlier attachment or snapshot stays in force.
    if (!spatial) return String();
    if (action == "attach") {
      slot.m_Attached = object;
    } else {
      // Projected once with a height of 0, so the stored point is the bare screen position, not
      // shifted by the block's height. An attached object that is still alive takes precedence
      // over it in GetAnchor.
      slot.m_vSnapshot = Project(index, camera, spatial->m_World.m_Transform[3], 0.0f);
      slot.m_bSnapshot = true;
    }
  } else if (action == "is_typing") {
    return slot.IsTyping() ? String("1") : String();
  }
  return String();
}

void UITextPrinter::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  for (SPrinterSlot& slot : m_aSlots) {
    if (slot.m_fAlphaProgress > 0.0f) {
      slot.m_fAlphaProgress = std::clamp(slot.m_fAlphaProgress - dt * slot.m_fAlphaRate, 0.0f, 1.0f);
    }
    if (!slot.IsTyping()) continue;
    slot.m_fTyped += dt * slot.m_fSpeed;
    // IsTyping has just shown that the index is below the line count, so this access needs that
    // check before it.
    SPrinterLine& line = slot.m_aLines[static_cast<u32>(slot.m_iTypedLines)];
    // The count must exceed the length: at 50 characters a second a line of 5 is done at 6, after
    // about 0.12 s, and a blank line at 1, after about 0.02 s. At most one line per slot ends in
    // an update, and the surplus is dropped.
    if (static_cast<i32>(slot.m_fTyped) > line.GetShownLength()) {
      ++slot.m_iTypedLines;
      slot.m_fTyped = 0.0f;
    }
  }
}

// --- Drawing --------------------------------------------------------------------------------

float UITextPrinter::GetBlockHeight(u32 index, CDraw2D& draw) {
  SPrinterSlot& slot = m_aSlots[index];
  float height = 0.0f;
  const u32 count = slot.GetVisibleCount();
  for (u32 i = 0; i < count; ++i) {
    // Lines may differ in font, so each is measured in its own. This leaves the drawer on the last
    // line's font, which is why DrawSlot sets the font again for each line.
    draw.SetFont(static_cast<i32>(slot.m_aLines[i].m_uFont));
    height += draw.GetFontHeight(0);
  }
  return height;
}

Vec2 UITextPrinter::Project(u32 index, CSGCamera* camera, const Vec3& point, float height) {
  Vec2 screen;
  if (!camera || !camera->WorldToScreen(screen, point)) return Vec2{0.0f, 0.0f};
  // The slot decides how the block lies on the point. For a point at y 300 and a block 40 high,
  // the first line starts at 300 for the two top corners, at 280 for the centre and at 260 for the
  // other slots.
  if (index == kTopRight || index == kTopLeft) return screen;
  if (index == kCenter) return Vec2{screen.x, screen.y - height * 0.5f};
  return Vec2{screen.x, screen.y - height};
}

Vec2 UITextPrinter::GetAnchor(u32 index, CDraw2D& draw, CSGCamera* camera, float height) {
  SPrinterSlot& slot = m_aSlots[index];
  CSGObject* attached = slot.m_Attached.Get();
  // An attached object comes first, then a snapshot, then the slot's place on the screen. The
  // object is held weakly, so once it is gone the slot falls through to the next of these.
  if (const CSGSpatialBlock* spatial = attached ? attached->GetSpatial() : nullptr) {
    return Project(index, camera, spatial->m_World.m_Transform[3], height);
  }
  if (slot.m_bSnapshot) return slot.m_vSnapshot;
  const SDrawIntRect& screen = draw.m_rcScreen;
  const float left = static_cast<float>(screen.x);
  const float top = static_cast<float>(screen.y);
  const float width = static_cast<float>(screen.w);
  // Taking off the height makes the block grow upward as lines are added: on a screen 720 high
  // with its top at 0, a block of 60 starts at 645 and ends 15 above the edge.
  const float bottom = top + static_cast<float>(screen.h) - kInsetY - height;
  switch (index) {
    case kTopRight:
      return Vec2{left + width - kInsetX, top + kInsetY};
    case kTopLeft:
      return Vec2{left + kInsetX, top + kInsetY};
    case kBottomLeft:
      return Vec2{left + kInsetX, bottom};
    case kBottomRight:
      return Vec2{left + width - kInsetX, bottom};
    case kTopCenter:
      return Vec2{left + width * 0.5f, top + kInsetY};
    case kBottomCenter:
    case kSubtitle:
      return Vec2{left + width * 0.5f, bottom};
    case kCenter:
      return Vec2{left + width * 0.5f, top + static_cast<float>(screen.h) * 0.5f - height * 0.5f};
    default:
      return Vec2{left, top};
  }
}

void UITextPrinter::Draw(SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  for (u32 i = 1; i < kSlotCount; ++i) DrawSlot(m_aSlots[i], context);
}

void UITextPrinter::DrawSlot(SPrinterSlot& slot, SUIDrawContext& context) {
  const u32 count = slot.GetVisibleCount();
  if (count == 0) return;
  CDraw2D& draw = *context.m_pDraw;
  const float height = GetBlockHeight(slot.m_uIndex, draw);
  const Vec2 anchor = GetAnchor(slot.m_uIndex, draw, context.m_pCamera, height);
  draw.m_iAlign = kSlotAlign[slot.m_uIndex];
  const float alpha = slot.GetAlpha();
  float y = anchor.y;
  for (u32 i = 0; i < count; ++i) {
    SPrinterLine& line = slot.m_aLines[i];
    draw.SetFont(static_cast<i32>(line.m_uFont));
    draw.m_uColor0 = ColorWord(line.m_Color, line.m_Color.a * alpha);
    if (!line.IsBlank()) {
      const char16_t* text = line.m_Text.c_str();
      i32 shown = static_cast<i32>(std::char_traits<char16_t>::length(text));
      if (slot.m_uStyle == SPrinterSlot::kTypewriter && static_cast<i32>(i) == slot.m_iTypedLines) {
        // m_fTyped survives a "clear" and can then be more than a shorter new line holds; the
        // minimum keeps the count within the text.
        shown = std::min(shown, static_cast<i32>(slot.m_fTyped));
      }
      draw.DrawStringW(anchor.x, y, text, shown);
    }
    // Outside the blank test, so a blank line still takes up its font's height.
    y += draw.GetFontHeight(0);
  }
}

}  // namespace vost

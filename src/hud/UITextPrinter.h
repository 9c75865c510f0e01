#pragma once

// UITextPrinter: localised lines the level's flow scripts put on the screen
// through "hud_text" <action> <slot> [<arguments>]. Nine slots, addressed by
// name: "all" (never drawn; an action given to it goes to all nine), the
// four corners, top and bottom centre, the subtitle and the centre. A slot
// stacks its printed lines (localisation keys, each with the colour and
// font current when printed) down from its anchor: its place on the screen,
// or a scene object it follows ("attach"), or the point where an object
// stood ("attach_snapshot"). A slot fades its alpha on request and, in the
// typewriter style, shows its lines one after another, character by
// character; a line is done once more characters are typed than its shown
// (localised) text has, so a flow script waiting on "is_typing" waits for
// what the player sees.
//
// Texts are shown as they are, never as formats. Counted, held by the
// in-game root; attached objects weakly. Main thread only.

#include "files/LocString.h"
#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CDraw2D;
class CGameWorld;
class CSGCamera;
class CSGObject;
class IGameServices;
struct SUIDrawContext;
struct SUIUpdateContext;

struct SPrinterLine {
  /// The localisation key as printed; resolved when shown.
  CLocString m_Text;
  Color4 m_Color{1, 1, 1, 1};
  u32 m_uFont = 0;

  /// The key holds "newline": a blank line.
  bool IsBlank() const;
  /// The shown text's length in 16-bit units (0 for a blank line).
  i32 GetShownLength();
};

struct SPrinterSlot {
  enum EStyle : u32 { kNormal = 0, kTypewriter = 1 };

  TArray<SPrinterLine> m_aLines;
  u32 m_uIndex = 0;
  u32 m_uStyle = kNormal;
  float m_fAlphaStart = 1.0f;
  float m_fAlphaTarget = 1.0f;
  /// Per second.
  float m_fAlphaRate = 0.0f;
  /// From 1 down to 0.
  float m_fAlphaProgress = 0.0f;
  /// Lines shown whole, in the typewriter style.
  i32 m_iTypedLines = 0;
  /// Characters typed on the line being typed.
  float m_fTyped = 0.0f;
  /// Characters a second.
  float m_fSpeed = 0.0f;
  Color4 m_Color{1, 1, 1, 1};
  u32 m_uFont = 11;
  TWeakPtr<CSGObject> m_Attached;
  Vec2 m_vSnapshot;
  bool m_bSnapshot = false;

  float GetAlpha() const { return m_fAlphaTarget + (m_fAlphaStart - m_fAlphaTarget) * m_fAlphaProgress; }
  u32 GetVisibleCount() const;
  /// Typewriter lines remain to be shown whole.
  bool IsTyping() const;
};

class UITextPrinter : public CRefObject {
 public:
  static constexpr u32 kSlotCount = 9;
  /// The action, the slot's name and four arguments.
  static constexpr u32 kWordCount = 6;
  /// Typewriter characters a second when the script gives none.
  static constexpr float kDefaultSpeed = 50.0f;
  /// Drawer units from the screen's edges.
  static constexpr float kInsetX = 18.0f;
  static constexpr float kInsetY = 15.0f;

  /// A new printer with empty slots, its fonts those of `services`' 2D
  /// drawer (`services` outlive it); null without memory.
  static TSmartPtr<UITextPrinter> Create(IGameServices& services);

  /// `words`: action, slot name, then up to four arguments (missing ones
  /// empty). "1" for "is_typing" while a line types, else empty.
  virtual String OnCommand(CGameWorld* world, CSGCamera* camera, const String (&words)[kWordCount]);
  virtual void Update(SUIUpdateContext& context);
  virtual void Draw(SUIDrawContext& context);

  /// The slot named `name` (exactly); -1 for none.
  static i32 FindSlot(const String& name);
  SPrinterSlot& GetSlot(u32 index) { return m_aSlots[index]; }
  /// Where slot `index`'s first line starts in `draw`'s screen, its block
  /// `height` high.
  Vec2 GetAnchor(u32 index, CDraw2D& draw, CSGCamera* camera, float height);
  /// The visible lines' heights summed.
  float GetBlockHeight(u32 index, CDraw2D& draw);

 protected:
  explicit UITextPrinter(IGameServices& services);

 private:
  String RunAction(u32 index, CGameWorld* world, CSGCamera* camera, const String (&words)[kWordCount]);
  /// `point` through the camera to the slot's anchor; (0, 0) when it does
  /// not project.
  static Vec2 Project(u32 index, CSGCamera* camera, const Vec3& point, float height);
  void DrawSlot(SPrinterSlot& slot, SUIDrawContext& context);

  IGameServices& m_Services;
  SPrinterSlot m_aSlots[kSlotCount];
};

}  // namespace vost

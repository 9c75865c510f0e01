#pragma once

// UIGameSubClass: the base of every screen page, in the front end and in
// play. Its virtual operations are how a UI root (or a container page)
// drives its pages: drawing, the tick, touch and key input, back, reset,
// show and hide, and a few notifications. Every operation has a default, so
// a page overrides only what it needs: the input operations answer false
// (not handled), except OnBack, which answers true, so a page that does
// not implement it swallows a back request it is asked; IsFocused answers
// true (a page outside a container's strip is always focused).
//
// The dispatch order is the root's: draw and update bottom to top, input
// and back from the top down, popups first, stopping at the first true.
//
// Counted (roots and containers hold pages counted, page lists weakly, so
// a destroyed page drops out of every list). A page class without a type
// record of its own reports this one. Main thread only; the face of every
// screen.
//
// Every page is listed, in the order the pages were made, while it lives
// (GetLivePages): a run's transcript reads from there which pages show,
// without a root having to hand out its pages and their sub-pages.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

#include <vector>
#include "foundation/Vector.h"
#include "frontend/UIContext.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

namespace vost {

class UIGameSubClass : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  UIGameSubClass();
  ~UIGameSubClass() override;
  UIGameSubClass(const UIGameSubClass&) = delete;
  UIGameSubClass& operator=(const UIGameSubClass&) = delete;

  /// The pages alive now, the oldest first.
  static const std::vector<UIGameSubClass*>& GetLivePages();
  /// The number of pages made before this one: tells a page from a later
  /// one made at the same address.
  u32 GetSerial() const { return m_uiSerial; }

  /// An animation sequence ended.
  virtual void OnAnimationEnd() {}
  /// A named event of an animation sequence.
  virtual void OnAnimationEvent(const char* name) { (void)name; }
  /// The container this page lives in opened or closed.
  virtual void OnOpen() {}
  virtual void OnClose() {}
  virtual void Draw(SUIDrawContext& context) { (void)context; }
  /// Drawing during the in-game root's world pass.
  virtual void DrawWorld(SUIWorldDrawContext& context) { (void)context; }
  virtual void Update(SUIUpdateContext& context) { (void)context; }
  /// A decided touch; whether the page handled it.
  virtual bool OnTap(SUIInputContext& context) {
    (void)context;
    return false;
  }
  /// Touches ended; `event` may be null (all of them).
  virtual void OnRelease(const STouchEvent* event) { (void)event; }
  /// A touch begins; true claims it from the controls.
  virtual bool OnTouchDown(SUIInputContext& context) {
    (void)context;
    return false;
  }
  /// A raw touch before the tracker sees it; true swallows it.
  virtual bool OnRawTouch(const STouchEvent& event) {
    (void)event;
    return false;
  }
  /// A key or game-controller event; whether the page handled it.
  virtual bool OnAction(const Event_Key& event, SUIInputContext& context) {
    (void)event;
    (void)context;
    return false;
  }
  virtual void OnAppActivity(const Event_Active& event) { (void)event; }
  /// Per-visit state dropped.
  virtual void Reset(const Event_PlatformD* event) { (void)event; }
  virtual void Show(bool show) { (void)show; }
  /// Whether the page is up (shown or fading in); false for a page that
  /// keeps no such state.
  virtual bool IsShown() const { return false; }
  /// The back request; true (taken) unless a page says otherwise.
  virtual bool OnBack(SUIInputContext& context) {
    (void)context;
    return true;
  }

  // --- A container's strip of sub-pages ------------------------------------------------------

  virtual void SetFocused(bool focused) { (void)focused; }
  virtual bool IsFocused() const { return true; }
  virtual void SetStripPosition(const Vec2& offset, bool scrolling) {
    (void)offset;
    (void)scrolling;
  }
  virtual bool HasSecondaryButton() const { return false; }
  virtual bool OnPrimaryButton() { return false; }
  virtual bool OnSecondaryButton() { return false; }

 private:
  u32 m_uiSerial = 0;
};

}  // namespace vost

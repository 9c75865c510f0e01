#pragma once

// UIPageList: the pages a UI root or a composite page hands drawing,
// updates and input to, in the order they were added. Drawing, updates,
// reset and release run first to last, so later pages draw over earlier
// ones; taps, keys and back run last to first and stop at the first page
// that takes them, so the page on top is asked first.
//
// The list holds its pages weakly: it never keeps one alive, and a page that
// has been destroyed stays listed as a dead entry that every operation
// skips. Main thread only.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

namespace vost {

class UIGameSubClass;
struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

class UIPageList {
 public:
  /// What Add answers without memory.
  static constexpr u32 kNoEntry = ~0u;

  /// Appends `page`; the new entry's index (a null page is listed dead).
  u32 Add(UIGameSubClass* page);
  void DrawAll(SUIDrawContext& context);
  void UpdateAll(SUIUpdateContext& context);
  /// Whether a page took the tap.
  bool Tap(SUIInputContext& context);
  /// Whether a page took the touch's begin.
  bool TouchDown(SUIInputContext& context);
  /// Whether a page took the key.
  bool Action(const Event_Key& event, SUIInputContext& context);
  /// True whether or not a page took it: a back request forwarded to a list
  /// never passes through it.
  bool Back(SUIInputContext& context);
  /// Back, answering whether a page took it.
  bool OfferBack(SUIInputContext& context);
  void ResetAll(const Event_PlatformD* event);
  void ReleaseAll(const STouchEvent* event);

  /// Entries, dead ones included.
  u32 GetCount() const { return m_aPages.GetCount(); }
  /// The page at `index`; null when it has been destroyed, or from
  /// GetCount() on (a caller's fault).
  UIGameSubClass* Get(u32 index) const;

 private:
  TArray<TWeakPtr<UIGameSubClass>> m_aPages;
};

}  // namespace vost

#pragma once

// UINotificationBanners: the notification queue as the screens show it.
// The front banner springs in near the bottom of the screen, above the
// HUD's weapon cards, holds for two
// seconds under a ping ring and two turning sparkles, and slides away; its
// plate, colours, image and texts come from its kind:
//   0 high score, 1 weapon level up, 2 weapon at its top level, 3 power
//   unlocked, 4 power lost, 5 objective complete, 6 to 9 kill streaks (the
//   kills and the slaughter bonus); any other kind an opaque black plate
//   with an empty title.
// The queue and its timing are UINotifications'; this class adds the two
// operations that need the screens' contexts, palette and texts.
//
// The application makes the one queue as this class. Main thread only,
// inside the roots' update and draw.

#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "notices/UINotifications.h"

namespace vost {

class IGameServices;

class UINotificationBanners : public UINotifications {
 public:
  UINotificationBanners() = default;

  /// The largest the plate grows as it springs in (the spring's overshoot),
  /// and the room it keeps from the HUD's weapon cards then (UI units).
  static constexpr float kMostSpring = 1.14f;
  static constexpr float kClearance = 12.0f;

  /// The front banner, if any, at GetPlace, at the context's opacity.
  void Draw(SUIDrawContext& context) override;
  /// Advance by the context's step.
  void Update(SUIUpdateContext& context) override;

  /// The banner's first line, localised; for the kill streaks with the
  /// value "kills" set to the banner's kills first (in `services`' text
  /// values). Empty for an unknown kind.
  static StringW GetTitle(IGameServices* services, i32 kind, const SNotificationData& data);
  /// The kill streaks' second line, with the value "bonus" set to the
  /// banner's bonus first; empty for every other kind.
  static StringW GetSubtitle(IGameServices* services, i32 kind, const SNotificationData& data);
  /// The plate's colour and the texts' colour for `kind`, from the
  /// context's palette, as the drawer's colour word.
  static u32 GetBackgroundColour(i32 kind, const SUIDrawContext& context);
  static u32 GetTextColour(i32 kind, const SUIDrawContext& context);
  /// The plate's place at its full size: centred, its top edge at 80 % of
  /// the drawer's screen height, raised as far as it takes for the plate at
  /// its largest to end kClearance above the cards of the HUD's weapon
  /// panel (hud/UIHudLayout.h). Empty without a drawer.
  static Rect GetPlace(const SUIDrawContext& context);

 private:
  static void DrawBanner(SUIDrawContext& context, const SNotification& banner);
};

}  // namespace vost

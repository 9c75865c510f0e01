#pragma once

// SFrontendPages: how the front end makes its six pages and reaches the
// operations of the three that only it calls beyond the page base (the
// floor-select world, the loadout page, the armour page).
//
// Each page has a maker, handed the services of the front end that makes
// it (a page that needs them outside its context calls keeps them); the world, loadout and armour pages also have one
// hook per operation the root calls, handed the page the maker made (a hook
// casts it to its own class). A maker left null, or one that answers null,
// leaves the page's slot empty: the root and its commands then skip that
// page, and a missing operation hook does nothing (a missing ShowView
// answers false, so "fe_levelselect" changes nothing).
//
// The record in use is process-wide (UIFrontend::SetPages); a front end
// copies it when it is made, so a later change reaches only later front
// ends. Defaults() is where a page class of the game joins: its maker and
// its hooks, each hook casting the page back to its class:
//
//   pages.m_pfnArmour = [](IScreenServices&) { return TSmartPtr<UIGameSubClass>(UIArmorSelect::Create()); };
//   pages.m_pfnArmourSetShownImmediate = [](UIGameSubClass& page, bool shown) {
//     static_cast<UIArmorSelect&>(page).SetShownImmediate(shown);
//   };
//
// Tests set records of their own through UIFrontend::SetPages.
//
// Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

namespace vost {

class IScreenServices;
class UIGameSubClass;

struct SFrontendPages {
  using Maker = TSmartPtr<UIGameSubClass> (*)(IScreenServices& services);

  /// The game's six pages with their hooks (the world's wheel hook stays
  /// empty: Linux's wheel event carries no amount).
  static SFrontendPages Defaults();

  // --- Makers, called in the order main menu, world, loadout, armour,
  //     options, social ------------------------------------------------------------------

  Maker m_pfnMainMenu = nullptr;
  Maker m_pfnWorld = nullptr;
  Maker m_pfnLoadout = nullptr;
  Maker m_pfnArmour = nullptr;
  Maker m_pfnOptions = nullptr;
  Maker m_pfnSocial = nullptr;

  // --- The world page ----------------------------------------------------------------------

  /// Start-up loading is done: the scene and its chapters read.
  void (*m_pfnWorldLoad)(UIGameSubClass& page) = nullptr;
  /// Glides to `view` (0 the overview, k chapter k); false when it does not.
  bool (*m_pfnWorldShowView)(UIGameSubClass& page, i32 view) = nullptr;
  /// The menu is entered: the backdrop's emitters live again.
  void (*m_pfnWorldRenewEmitters)(UIGameSubClass& page) = nullptr;
  /// The menu is left: the backdrop's emitters expire.
  void (*m_pfnWorldExpireEmitters)(UIGameSubClass& page) = nullptr;
  /// A raw touch, before the touch controller sees it.
  bool (*m_pfnWorldFreeCameraTouch)(UIGameSubClass& page, const STouchEvent& event) = nullptr;
  /// The wheel.
  bool (*m_pfnWorldFreeCameraWheel)(UIGameSubClass& page, const Event_PlatformB& event) = nullptr;
  /// A key, before the popup and the pages; true when the free camera took it.
  bool (*m_pfnWorldFreeCameraKey)(UIGameSubClass& page, const Event_Key& event) = nullptr;

  // --- The loadout and armour pages --------------------------------------------------------

  /// The weapon slot the page edits.
  void (*m_pfnLoadoutSetWeaponSlot)(UIGameSubClass& page, i32 slot) = nullptr;
  /// Shown or hidden at once, without fading.
  void (*m_pfnLoadoutSetShownImmediate)(UIGameSubClass& page, bool shown) = nullptr;
  void (*m_pfnArmourSetShownImmediate)(UIGameSubClass& page, bool shown) = nullptr;
};

}  // namespace vost

/*
 * Fills a table of plain function pointers through which the front end makes its pages and calls
 * operations on them without knowing their classes. Defaults builds the table: makers return each
 * page as the common base, and hooks take that base and cast it back to the concrete class. The
 * casts are unchecked, so a hook must be given a page from the maker of the same table entry
 * group.
 */
#include "frontend/FrontendPages.h"

#include "frontend/ScreenServices.h"
#include "frontend/UIArmorSelect.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UILoadout.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIOptions.h"
#include "frontend/UISocial.h"
#include "frontend/UIWorld.h"

namespace vost {

namespace {

TSmartPtr<UIGameSubClass> MakeMainMenu(IScreenServices& services) { return UIMainMenu::Create(services); }

TSmartPtr<UIGameSubClass> MakeOptions(IScreenServices& services) { return UIOptions::Create(services, false); }

TSmartPtr<UIGameSubClass> MakeSocial(IScreenServices& services) { return UISocial::Create(services); }

TSmartPtr<UIGameSubClass> MakeWorld(IScreenServices& services) { return UIWorld::Create(services); }

// Shared by the world hooks below; valid only for a page that MakeWorld made.
UIWorld& World(UIGameSubClass& page) { return static_cast<UIWorld&>(page); }

void SetWorldHooks(SFrontendPages& pages) {
  pages.m_pfnWorld = &MakeWorld;
  // The lambdas capture nothing, which is what lets them convert to plain function pointers; the
  // page has to arrive as an argument.
  pages.m_pfnWorldLoad = [](UIGameSubClass& page) { World(page).Load(); };
  pages.m_pfnWorldShowView = [](UIGameSubClass& page, i32 view) { return World(page).ShowView(view); };
  pages.m_pfnWorldRenewEmitters = [](UIGameSubClass& page) { World(page).RenewEmitters(); };
  pages.m_pfnWorldExpireEmitters = [](UIGameSubClass& page) { World(page).ExpireEmitters(); };
  pages.m_pfnWorldFreeCameraTouch = [](UIGameSubClass& page, const STouchEvent& event) {
    return World(page).FreeCameraTouch(event);
  };
  pages.m_pfnWorldFreeCameraKey = [](UIGameSubClass& page, const Event_Key& event) {
    return World(page).FreeCameraKey(event);
  };
  pages.m_pfnWorldFreeCameraWheel = [](UIGameSubClass& page, const Event_PlatformB& event) {
    return World(page).FreeCameraWheel(event.m_iDelta);
  };
}

void SetLoadoutHooks(SFrontendPages& pages) {
  pages.m_pfnLoadout = [](IScreenServices& services) {
    // The pointer that Create returns lives to the end of the statement, so the page is still held
    // when the base pointer takes its own count.
    return TSmartPtr<UIGameSubClass>(UILoadout::Create(services).Get());
  };
  pages.m_pfnLoadoutSetWeaponSlot = [](UIGameSubClass& page, i32 slot) {
    static_cast<UILoadout&>(page).SetWeaponSlot(slot);
  };
  pages.m_pfnLoadoutSetShownImmediate = [](UIGameSubClass& page, bool shown) {
    static_cast<UILoadout&>(page).SetShownImmediate(shown);
  };
  pages.m_pfnArmour = [](IScreenServices& services) {
    return TSmartPtr<UIGameSubClass>(UIArmorSelect::Create(services).Get());
  };
  pages.m_pfnArmourSetShownImmediate = [](UIGameSubClass& page, bool shown) {
    static_cast<UIArmorSelect&>(page).SetShownImmediate(shown);
  };
}

}  // namespace

// Returned by value, so a caller may replace single entries in its copy without changing later
// results.
SFrontendPages SFrontendPages::Defaults() {
  SFrontendPages pages;
  pages.m_pfnMainMenu = &MakeMainMenu;
  pages.m_pfnOptions = &MakeOptions;
  pages.m_pfnSocial = &MakeSocial;
  SetWorldHooks(pages);
  SetLoadoutHooks(pages);
  return pages;
}

}  // namespace vost

#include "frontend/FrontendPages.h"

#include "frontend/UIGameSubClass.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIOptions.h"
#include "frontend/UISocial.h"

namespace vost {

namespace {

TSmartPtr<UIGameSubClass> MakeMainMenu() { return UIMainMenu::Create(); }

TSmartPtr<UIGameSubClass> MakeOptions() { return UIOptions::Create(false); }

TSmartPtr<UIGameSubClass> MakeSocial() { return UISocial::Create(); }

}  // namespace

SFrontendPages SFrontendPages::Defaults() {
  SFrontendPages pages;
  pages.m_pfnMainMenu = &MakeMainMenu;
  pages.m_pfnOptions = &MakeOptions;
  pages.m_pfnSocial = &MakeSocial;
  return pages;
}

}  // namespace vost

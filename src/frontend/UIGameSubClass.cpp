/*
 * Pages join one shared list in their constructor and leave it in their destructor; erasing keeps
 * the others in order.
 */
#include "frontend/UIGameSubClass.h"

#include <algorithm>

namespace vost {

VOST_DEFINE_RTTI(UIGameSubClass, "UIGameSubClass", IObject);

namespace {

// Built on first use, so it exists even for a page constructed during static initialisation.
std::vector<UIGameSubClass*>& LivePages() {
  static std::vector<UIGameSubClass*> pages;
  return pages;
}

u32 g_uiPagesMade = 0;

}  // namespace

UIGameSubClass::UIGameSubClass() : m_uiSerial(g_uiPagesMade++) { LivePages().push_back(this); }

UIGameSubClass::~UIGameSubClass() {
  std::vector<UIGameSubClass*>& pages = LivePages();
  const auto found = std::find(pages.begin(), pages.end(), this);
  if (found != pages.end()) pages.erase(found);
}

const std::vector<UIGameSubClass*>& UIGameSubClass::GetLivePages() { return LivePages(); }

}  // namespace vost

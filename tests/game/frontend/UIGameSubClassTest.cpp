// The page base: what a page that overrides nothing answers, its type
// record, and a weak reference to a destroyed page.

#include "foundation/WeakPtr.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIGameSubClass.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Adds nothing, so each answer tested below comes from the base class. It also shows that the base
// leaves no method that a page is forced to write.
class CBarePage : public UIGameSubClass {};

TEST(UIGameSubClassTest, APageThatOverridesNothingAnswersTheDefaults) {
  CBarePage page;
  CTrackedTouch none;
  SUIInputContext input;
  input.m_pTouch = &none;
  EXPECT_TRUE(page.OnBack(input)) << "back is swallowed";
  EXPECT_FALSE(page.OnTouchDown(input));
  EXPECT_FALSE(page.OnTap(input));
  EXPECT_FALSE(page.OnRawTouch(STouchEvent{}));
  EXPECT_FALSE(page.OnAction(Event_Key{}, input));
  EXPECT_FALSE(page.HasSecondaryButton());
  EXPECT_FALSE(page.OnPrimaryButton());
  EXPECT_FALSE(page.OnSecondaryButton());
  EXPECT_TRUE(page.IsFocused());
  page.OnRelease(nullptr);
  // None of the default handlers touches the result, so a page that ignores input leaves the
  // context as it was given.
  EXPECT_EQ(input.m_uResult, 0);
}

TEST(UIGameSubClassTest, EveryPageIsOfThePageKind) {
  CBarePage page;
  EXPECT_STREQ(page.GetRTTI()->m_pszName, "UIGameSubClass");
  EXPECT_TRUE(IsKindOf<UIGameSubClass>(&page));
  EXPECT_EQ(UIGameSubClass::ms_RTTI.m_pParent, &IObject::ms_RTTI);
}

TEST(UIGameSubClassTest, ADestroyedPageHeldWeaklyReadsNull) {
  TSmartPtr<UIGameSubClass> page(new CBarePage());
  TWeakPtr<UIGameSubClass> weak(page.Get());
  EXPECT_EQ(weak.Get(), page.Get());
  // Drops the only strong reference, which destroys the page. The weak one did not keep it alive
  // and reads null instead of an old address.
  page = nullptr;
  EXPECT_EQ(weak.Get(), nullptr);
}

}  // namespace
}  // namespace vost::test

#include "foundation/KindAnswers.h"
#include "foundation/Memory.h"
#include "foundation/RefObject.h"
#include "foundation/WeakPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vost;

namespace {

// A small class tree: CBase has a record, CMiddle has none, CLeaf has one.
class CBase : public CRefObject {
  VOST_DECLARE_RTTI()
 public:
  explicit CBase(int* destroyed = nullptr) : m_pDestroyed(destroyed) {}
  ~CBase() override {
    if (m_pDestroyed) ++*m_pDestroyed;
  }
  int* m_pDestroyed;
};
VOST_DEFINE_RTTI(CBase, "CBase", IObject);

class CMiddle : public CBase {
 public:
  using CBase::CBase;
};

class CLeaf : public CMiddle {
  VOST_DECLARE_RTTI()
 public:
  using CMiddle::CMiddle;
};
VOST_DEFINE_RTTI(CLeaf, "CLeaf", CBase);

class COther : public CRefObject {
  VOST_DECLARE_RTTI()
};
VOST_DEFINE_RTTI(COther, "COther", IObject);

}  // namespace

TEST(Object, TypeTestWalksTheRecordChain) {
  CLeaf leaf;
  CMiddle middle;
  struct Case {
    const IObject* object;
    const CRTTI* wanted;
    bool expected;
  } cases[] = {
      {&leaf, &CLeaf::ms_RTTI, true},     // own record
      {&leaf, &CBase::ms_RTTI, true},     // ancestor
      {&leaf, &IObject::ms_RTTI, true},   // root
      {&leaf, &COther::ms_RTTI, false},   // unrelated
      {&middle, &CBase::ms_RTTI, true},   // no own record: answers with CBase's
      {&middle, &CLeaf::ms_RTTI, false},  // a descendant is not an ancestor
      {nullptr, &IObject::ms_RTTI, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsKindOf(c.object, c.wanted), c.expected) << (c.wanted->m_pszName);
  }
  EXPECT_EQ(middle.GetRTTI(), &CBase::ms_RTTI);
  EXPECT_EQ(KindCast<CBase>(static_cast<IObject*>(&leaf)), &leaf);
  EXPECT_EQ(KindCast<COther>(static_cast<IObject*>(&leaf)), nullptr);
  EXPECT_EQ(KindCast<CBase>(static_cast<IObject*>(nullptr)), nullptr);
}

TEST(Object, CountedBaseAnswersWithTheRootRecord) {
  struct CPlain : CRefObject {};
  CPlain plain;
  EXPECT_EQ(plain.GetRTTI(), &IObject::ms_RTTI);
  EXPECT_STREQ(plain.GetRTTI()->m_pszName, "vost::IObject");
  EXPECT_EQ(IObject::ms_RTTI.m_pParent, nullptr);
}

TEST(SmartPtr, LastReleaseDestroysAndZeroCountReleaseDoesNot) {
  int destroyed = 0;
  auto* object = new CBase(&destroyed);
  EXPECT_EQ(object->m_uiRefCnt, 0u);
  {
    TSmartPtr<CBase> a(object);
    TSmartPtr<CBase> b = a;
    EXPECT_EQ(object->m_uiRefCnt, 2u);
    b = object;  // already held: no change
    EXPECT_EQ(object->m_uiRefCnt, 2u);
    b.Reset();
    EXPECT_EQ(object->m_uiRefCnt, 1u);
  }
  EXPECT_EQ(destroyed, 1);

  CBase local(&destroyed);
  local.Release();  // count 0: neither changes nor destroys
  EXPECT_EQ(local.m_uiRefCnt, 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(SmartPtr, ReassignReleasesTheOldObject) {
  int destroyed = 0;
  TSmartPtr<CBase> p(new CBase(&destroyed));
  p = new CBase(&destroyed);
  EXPECT_EQ(destroyed, 1);
  p = nullptr;
  EXPECT_EQ(destroyed, 2);
}

TEST(WeakPtr, ReadsNullAfterTheObjectDies) {
  TWeakPtr<CBase> weak;
  CProxyObject* proxy;
  {
    TSmartPtr<CBase> strong(new CBase());
    weak = strong.Get();
    proxy = weak.GetProxy();
    EXPECT_EQ(weak.Get(), strong.Get());
    EXPECT_EQ(proxy->GetCount(), 2u);  // the object's hold and the weak reference's
  }
  EXPECT_EQ(weak.Get(), nullptr);
  EXPECT_EQ(proxy->GetCount(), 1u);
  weak.Reset();
}

TEST(WeakPtr, ThePoolHandsOut1024ProxiesThenIndividualOnes) {
  const u32 usedBefore = CProxyObject::GetPoolUsed();
  const u32 poolLeft = CProxyObject::kPoolCapacity - usedBefore;
  std::vector<std::unique_ptr<CBase>> objects;
  std::vector<TWeakPtr<CBase>> weak(poolLeft + 1);
  for (u32 i = 0; i <= poolLeft; ++i) {
    objects.push_back(std::make_unique<CBase>());
    weak[i] = objects.back().get();
  }
  EXPECT_EQ(CProxyObject::GetPoolUsed(), CProxyObject::kPoolCapacity);
  for (u32 i = 0; i < poolLeft; ++i) EXPECT_TRUE(CProxyObject::IsPoolProxy(weak[i].GetProxy()));
  EXPECT_FALSE(CProxyObject::IsPoolProxy(weak[poolLeft].GetProxy()));

  // The individual proxy is freed with its object and last weak reference.
  objects[poolLeft].reset();
  weak[poolLeft].Reset();

  // A released pool proxy goes to the top of the free list and is handed out next.
  CProxyObject* returned = weak[0].GetProxy();
  objects[0].reset();
  weak[0].Reset();
  EXPECT_EQ(CProxyObject::GetPoolUsed(), CProxyObject::kPoolCapacity - 1);
  CBase fresh;
  TWeakPtr<CBase> again(&fresh);
  EXPECT_EQ(again.GetProxy(), returned);
  EXPECT_EQ(again.Get(), &fresh);
}

TEST(WeakPtr, SameObjectKeepsOneProxy) {
  CBase object;
  TWeakPtr<CBase> a(&object);
  TWeakPtr<CBase> b(&object);
  EXPECT_EQ(a.GetProxy(), b.GetProxy());
  EXPECT_EQ(a.GetProxy()->GetCount(), 3u);
  a = &object;
  EXPECT_EQ(a.GetProxy()->GetCount(), 3u);
}

TEST(WeakPtr, AProxyThatCannotBeMadeLeavesTheReferenceEmpty) {
  // Past the pool each proxy is allocated on its own; make that allocation fail
  // while the weak reference holds another object's proxy.
  const u32 poolLeft = CProxyObject::kPoolCapacity - CProxyObject::GetPoolUsed();
  std::vector<std::unique_ptr<CBase>> filler;
  std::vector<TWeakPtr<CBase>> fillerWeak(poolLeft);
  for (u32 i = 0; i < poolLeft; ++i) {
    filler.push_back(std::make_unique<CBase>());
    fillerWeak[i] = filler.back().get();
  }
  CBase first;
  CBase second;
  TWeakPtr<CBase> weak(&first);
  ASSERT_EQ(weak.Get(), &first);
  FailNthAllocation(1);
  weak = &second;
  FailNthAllocation(0);
  EXPECT_EQ(weak.Get(), nullptr);
  EXPECT_EQ(weak.GetProxy(), nullptr);
  EXPECT_EQ(second.m_pProxy, nullptr);
  // The later try succeeds.
  weak = &second;
  EXPECT_EQ(weak.Get(), &second);
}

TEST(KindAnswers, KeptAnswersAreTheTypeTestsAcrossSetsTakenInTurns) {
  // Far more records than the table holds, so types share sets and are
  // evicted; every third descends from the kind, some through a middle one.
  const CRTTI kind{"Kind", nullptr};
  const CRTTI middle{"Middle", &kind};
  const CRTTI other{"Other", nullptr};
  std::vector<CRTTI> types(300);
  for (size_t i = 0; i < types.size(); ++i) {
    const CRTTI* parents[] = {&kind, &other, &middle};
    types[i] = CRTTI{"T", parents[i % 3]};
  }
  CKindAnswers answers(&kind);
  for (int round = 0; round < 3; ++round) {
    for (size_t n = 0; n < types.size(); ++n) {
      // Each round in another order, every type asked twice in a row.
      const CRTTI* type = &types[(n * (2 * round + 1) + 7 * round) % types.size()];
      for (int again = 0; again < 2; ++again) {
        ASSERT_EQ(answers.Ask(type), IsTypeKindOf(type, &kind)) << "round " << round << " type " << n;
      }
    }
  }
  EXPECT_TRUE(answers.Ask(&kind));
  EXPECT_TRUE(answers.Ask(&middle));
  EXPECT_FALSE(answers.Ask(&other));
}

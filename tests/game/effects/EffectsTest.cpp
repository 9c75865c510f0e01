// Effect nodes and the effects container: a new node's values and the order
// of its parameters, the lazy definition, start, restart and Touch, which
// object it follows, the noise source's maker; the container's pass over
// placed and spawned effects, what it retires and when, PlayFX, PlayFXOn,
// the two searches, Remove, effects spawned during a pass, and placed
// effects made from a placement.

#include "../gameworld/InstanceTestSupport.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "foundation/Memory.h"
#include "scenegraph/SGNode.h"
#include "world/WorldObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// A world object standing at a place, looking along +x.
TSmartPtr<CWorldObject> Thing(const Vec3& position, bool withNode = true) {
  // Builds the node before handing it over; once this function returns, the object's own reference
  // keeps the node alive.
  TSmartPtr<CWorldObject> thing(new CWorldObject());
  // A bare object has no scene node and so no place to follow, which is the case PlayFXOn has to
  // refuse.
  if (!withNode) return thing;
  TSmartPtr<CSGNode> node(new CSGNode());
  Matrix43 at = kMatrix43Identity;
  // Row 2 is the forward axis; an effect that follows this object is expected to report it as its
  // direction, (1, 0, 0).
  at[2] = Vec3{1, 0, 0};
  at.Translation() = position;
  node->m_Spatial.SetLocalTransform(at);
  // Has to come after the local transform is set, so that the update works from the position just
  // given.
  node->UpdateTransformRoot(nullptr, 0);
  thing->SetSceneNode(node.Get());
  return thing;
}

/// Notes its updates and renders; done after `life` updates (never for 0).
class CTestFX : public CDBGameFX {
 public:
  void Update(float dt) override {
    // The base update does the real work of starting and following. The count rises after it and
    // before the callback, so a callback in the first update already reads 1.
    CDBGameFX::Update(dt);
    ++m_iUpdates;
    if (m_OnUpdate) m_OnUpdate();
  }
  // Does not call the base, so the passes can be run with a null camera.
  void Render(CSGCamera*, u32) override { ++m_iRenders; }
  bool IsDone() const override { return m_iLife > 0 && m_iUpdates >= m_iLife; }
  // Copies the life alone: the counters and the callback start fresh in the effect made. Returning
  // a CTestFX here is what makes the cast in AsTest valid for effects spawned from a Counting
  // definition.
  TSmartPtr<CDBNode> Allocate() const override {
    CTestFX* made = new CTestFX();
    made->m_iLife = m_iLife;
    return TSmartPtr<CDBNode>(made);
  }
  int m_iLife = 0;
  int m_iUpdates = 0;
  int m_iRenders = 0;
  // Empty by default, hence the check before the call. Tests set it on one spawned effect, not on
  // the definition, because Allocate does not copy it.
  std::function<void()> m_OnUpdate;
};

class EffectsTest : public ::testing::Test {
 protected:
  /// A definition at the dotted path whose "instance" is `instance` (a
  /// plain effect when null).
  CDBNodePtr Definition(const char* path, CDBGameFX* instance = nullptr) {
    // Path makes the nodes that do not exist yet, so asking again after a removal gives a new node
    // under the same name.
    CDBNodePtr node = m_App.Path(path);
    // Takes a counted reference, so a freshly made instance is owned from here on, and one the
    // caller still holds is shared with the tree.
    TSmartPtr<CDBGameFX> child(instance ? instance : new CDBGameFX());
    // Playing looks for the child of this name; a definition without it plays nothing.
    child->SetName("instance");
    node.GetNode()->AttachChild(CDBNodePtr(child.Get()));
    return node;
  }
  CDBNodePtr Counting(const char* path, int life) {
    CTestFX* instance = new CTestFX();
    instance->m_iLife = life;
    return Definition(path, instance);
  }
  // An unchecked cast: use it just for effects made from a Counting definition.
  static CTestFX* AsTest(CDBGameFX* effect) { return static_cast<CTestFX*>(effect); }

  CInstanceTestApp m_App;
  // Declared after the application, so the container and the effects in it are destroyed before
  // the database.
  TSmartPtr<CGameEffects> m_Effects{new CGameEffects(nullptr)};
};

// Checks a node made directly, without a container: it has no owner and keeps itself, whereas one
// made by Spawn has an owner and does not.
TEST_F(EffectsTest, ANewEffectHasItsDefaultsAndParametersInOrder) {
  TSmartPtr<CDBGameFX> fx(new CDBGameFX());
  EXPECT_EQ(fx->GetPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(fx->GetDir(), (Vec3{0, 0, 1}));
  EXPECT_EQ(fx->GetChannel(), -1);
  EXPECT_STREQ(fx->GetDefPath().GetCStr(), "/game.fx.default");
  for (u32 i = 0; i < CDBGameFX::kScaleCount; ++i) EXPECT_EQ(fx->GetScaleFactor(i), 1.0f);
  EXPECT_TRUE(fx->NeedsStart());
  EXPECT_TRUE(fx->GetKeep());
  EXPECT_FALSE(fx->IsPaused());
  EXPECT_EQ(fx->GetOwner(), nullptr);
  const char* names[] = {"pos", "dir", "pause", "channel", "def"};
  ASSERT_EQ(fx->Count(), 5u);
  for (u32 i = 0; i < 5; ++i) EXPECT_STREQ(fx->GetNameAt(i), names[i]);
  // The instance base's direction is not the effect's.
  fx->SetLookAt(Vec3{1, 2, 3});
  // SetLookAt has no effect on this kind: the base's getter still gives zero, and the effect's
  // direction stays at its default.
  EXPECT_EQ(fx->GetLookAt(), (Vec3{0, 0, 0}));
  EXPECT_EQ(fx->GetDir(), (Vec3{0, 0, 1}));

  EXPECT_EQ(CDBGameFX::ms_ClassRecord.m_uTag, 0x58496264u);  // "dbIX" in reading order
  EXPECT_STREQ(CDBGameFX::ms_ClassRecord.m_pszKindName, "CDBGameFX");
  EXPECT_EQ(CDBGameFX::ms_RTTI.m_pParent, &IDBGameLocator::ms_RTTI);
  // Making the child by its kind name works only if the class is registered under that name, and
  // the cast shows that the right class was made.
  EXPECT_NE(KindCast<CDBGameFX>(m_App.Root().FindOrCreateChild("CDBGameFX", "made").Get()), nullptr);
}

TEST_F(EffectsTest, StartPauseAndTouchFollowTheirRules) {
  TSmartPtr<CDBGameFX> fx(new CDBGameFX());
  // This node is not attached to the tree, so it needs the database set by hand before its
  // definition path can be looked up.
  fx->SetDatabase(&m_App.m_Database);
  fx->Update(0.1f);
  EXPECT_FALSE(fx->NeedsStart());
  fx->SetBool("pause", true);
  fx->Update(0.1f);
  EXPECT_TRUE(fx->GetPauseRequest());
  EXPECT_FALSE(fx->IsPaused());  // only a restart takes it
  // The request alone changed nothing at the Update above, since the effect had already started;
  // Restart copies it into the paused state and leaves no start pending.
  fx->Restart();
  EXPECT_TRUE(fx->IsPaused());
  EXPECT_FALSE(fx->NeedsStart());

  // A Touch restarts at the next Update and looks the definition up again.
  const CDBNodePtr first = Definition("game.fx.default");
  EXPECT_EQ(fx->GetDef(), first);
  // The path now names nothing until the next line makes another node there. The reference in
  // `first` keeps the removed node alive, so the cached result can still be compared with it.
  m_App.Path("game.fx").GetNode()->RemoveChild(first);
  const CDBNodePtr second = Definition("game.fx.default");
  EXPECT_EQ(fx->GetDef(), first);  // cached
  fx->SetBool("pause", false);
  // Touch merely marks the effect: it is still paused two lines on, although the request is
  // already false, until the Update restarts it.
  fx->Touch();
  EXPECT_TRUE(fx->NeedsStart());
  EXPECT_TRUE(fx->IsPaused());
  fx->Update(0.1f);
  EXPECT_FALSE(fx->IsPaused());
  EXPECT_EQ(fx->GetDef(), second);
}

TEST_F(EffectsTest, TheDefinitionIsLookedUpUntilFoundAndSetOnlyByANode) {
  TSmartPtr<CDBGameFX> fx(new CDBGameFX());
  fx->SetDatabase(&m_App.m_Database);
  fx->SetString("def", "/game.fx.later");
  // A failed lookup is not cached, so the definition made next is found without a Touch.
  EXPECT_TRUE(fx->GetDef().IsNull());
  const CDBNodePtr later = Definition("game.fx.later");
  EXPECT_EQ(fx->GetDef(), later);

  // A null node is ignored: both the path and the cached definition stay as they were.
  fx->SetDefinition(CDBNodePtr());
  EXPECT_STREQ(fx->GetDefPath().GetCStr(), "/game.fx.later");
  EXPECT_EQ(fx->GetDef(), later);
  const CDBNodePtr other = Definition("game.fx.other");
  fx->SetDefinition(other);
  EXPECT_STREQ(fx->GetDefPath().GetCStr(), "/game.fx.other");
  // SetDefinition writes the node's path into the bound parameter, so the getter and the "def" key
  // agree.
  EXPECT_STREQ(fx->GetString("def", String()).GetCStr(), "/game.fx.other");
  EXPECT_EQ(fx->GetDef(), other);
}

TEST_F(EffectsTest, ALiveTargetWinsOverTheAttachedObject) {
  TSmartPtr<CDBGameFX> fx(new CDBGameFX());
  TSmartPtr<CWorldObject> target = Thing(Vec3{1, 2, 3});
  TSmartPtr<CWorldObject> carrier = Thing(Vec3{4, 5, 6});
  TSmartPtr<CWorldObject> source = Thing(Vec3{7, 8, 9});
  // A position none of the three objects has, so that following the wrong one would show.
  fx->SetPosition(Vec3{-1, -1, -1});
  fx->SetSource(source.Get());
  fx->Update(0.1f);
  EXPECT_EQ(fx->GetPosition(), (Vec3{-1, -1, -1}));  // a source is not followed

  fx->SetTarget(target.Get());
  fx->SetAttach(carrier.Get());
  fx->Update(0.1f);
  EXPECT_EQ(fx->GetPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(fx->GetDir(), (Vec3{1, 0, 0}));
  // Drops the last reference to the target. The effect holds it weakly and keeps the old position
  // until its next Update, which then falls back to the carrier.
  target.Reset();
  EXPECT_EQ(fx->GetPosition(), (Vec3{1, 2, 3}));
  fx->Update(0.1f);
  EXPECT_EQ(fx->GetPosition(), (Vec3{4, 5, 6}));
  carrier.Reset();
  // With target and carrier both gone nothing overwrites the position, so the one set by hand
  // survives the Update.
  fx->SetPosition(Vec3{0, 1, 0});
  fx->Update(0.1f);
  EXPECT_EQ(fx->GetPosition(), (Vec3{0, 1, 0}));
}

TEST_F(EffectsTest, TheNoiseMakerIsTheSourceOrALiveTarget) {
  TSmartPtr<CDBGameFX> fx(new CDBGameFX());
  TSmartPtr<CWorldObject> source = Thing(Vec3{});
  TSmartPtr<CWorldObject> target = Thing(Vec3{});
  fx->SetSource(source.Get());
  EXPECT_EQ(fx->GetNoise().m_Source.Get(), source.Get());
  // Setting a null target leaves the noise source alone; a live target replaces it. After the
  // target is cleared below, the noise still names that former target.
  fx->SetTarget(nullptr);
  EXPECT_EQ(fx->GetNoise().m_Source.Get(), source.Get());
  fx->SetTarget(target.Get());
  EXPECT_EQ(fx->GetNoise().m_Source.Get(), target.Get());
  EXPECT_EQ(fx->GetTarget(), target.Get());
  fx->SetTarget(nullptr);
  EXPECT_EQ(fx->GetTarget(), nullptr);
  EXPECT_EQ(fx->GetNoise().m_Source.Get(), target.Get());
  // Unlike a null target, a null source does clear the noise source, even though the target had
  // set it last.
  fx->SetSource(nullptr);
  EXPECT_EQ(fx->GetSource(), nullptr);
  EXPECT_EQ(fx->GetNoise().m_Source.Get(), nullptr);
}

TEST_F(EffectsTest, APassWithoutTimeRendersWithoutUpdatingAndStillRetires) {
  const CDBNodePtr def = Counting("game.fx.count", 0);
  // This reference is what saves the effect: Spawn leaves its keep flag off, so a pass retires it
  // once nothing but the list holds it.
  TSmartPtr<CDBGameFX> kept = m_Effects->Spawn(def);
  // The returned pointer dies at the end of this statement, yet the effect stays listed until a
  // pass looks at it.
  m_Effects->Spawn(def);  // dropped at once
  ASSERT_EQ(m_Effects->GetCount(), 2u);
  EXPECT_EQ(kept->GetOwner(), m_Effects.Get());
  EXPECT_FALSE(kept->GetKeep());
  EXPECT_STREQ(kept->GetDefPath().GetCStr(), "/game.fx.count");
  m_Effects->UpdateAndRender(nullptr, 0);
  ASSERT_EQ(m_Effects->GetCount(), 1u);
  EXPECT_EQ(AsTest(kept.Get())->m_iUpdates, 0);
  EXPECT_EQ(AsTest(kept.Get())->m_iRenders, 1);

  // The abandoned one is retired right after its update and render.
  TSmartPtr<CDBGameFX> watched = m_Effects->Spawn(def);
  // Valid after the Reset below, because the list's reference holds the effect until the pass
  // retires it.
  CTestFX* raw = AsTest(watched.Get());
  watched.Reset();
  int updates = -1;
  // Stores the count in a local, since the effect itself is gone when the pass returns. Starting
  // from -1 tells a missed call from a count of 0.
  raw->m_OnUpdate = [&] { updates = raw->m_iUpdates; };
  // The two amounts add up to one step: 0.25 + 0.25 = 0.5 is exact in a float, and the pass makes
  // a single update of it and sets the time back to 0.
  m_Effects->AddTime(0.25f);
  m_Effects->AddTime(0.25f);
  EXPECT_EQ(m_Effects->GetTime(), 0.5f);
  m_Effects->UpdateAndRender(nullptr, 0);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(m_Effects->GetCount(), 1u);
  EXPECT_EQ(m_Effects->GetTime(), 0.0f);
  EXPECT_EQ(AsTest(kept.Get())->m_iUpdates, 1);
}

TEST_F(EffectsTest, PlayedEffectsStayUntilDoneAndNeighboursAreNotSkipped) {
  const CDBNodePtr three = Counting("game.fx.three", 3);
  const CDBNodePtr one = Counting("game.fx.one", 1);
  TSmartPtr<CWorldObject> source = Thing(Vec3{});
  const float factors[4] = {0.5f, 2.0f, 3.0f, 4.0f};
  // PlayFX returns nothing to hold, so it sets the keep flag; without it the first pass would
  // retire the effect as abandoned.
  m_Effects->PlayFX(three, Vec3{1, 0, 2}, Vec3{0, 1, 0}, source.Get(), factors, nullptr);
  m_Effects->PlayFX(one, Vec3{}, Vec3{0, 0, 1}, nullptr, nullptr, nullptr);
  // The short-lived effects stand next to each other on purpose: a pass that stepped on after
  // removing one would skip its neighbour.
  m_Effects->PlayFX(one, Vec3{}, Vec3{0, 0, 1}, nullptr, nullptr, nullptr);
  m_Effects->SpawnAt(one, Vec3{5, 0, 5}, nullptr, nullptr);
  ASSERT_EQ(m_Effects->GetCount(), 4u);
  CDBGameFX* played = m_Effects->GetAt(0);
  EXPECT_TRUE(played->GetKeep());
  EXPECT_EQ(played->GetPosition(), (Vec3{1, 0, 2}));
  EXPECT_EQ(played->GetDir(), (Vec3{0, 1, 0}));
  EXPECT_EQ(played->GetSource(), source.Get());
  // The factors are taken in order, so index 3 of the array, 4.0, is the noise scale.
  EXPECT_EQ(played->GetScaleFactor(CDBGameFX::kScaleNoise), 4.0f);
  // SpawnAt takes no direction and leaves the default; its null factors leave the scales at 1.
  EXPECT_EQ(m_Effects->GetAt(3)->GetDir(), (Vec3{0, 0, 1}));
  EXPECT_EQ(m_Effects->GetAt(3)->GetScaleFactor(CDBGameFX::kScaleDamage), 1.0f);

  // Pass 1 updates all four and retires three. The remaining effect has a life of 3, so it
  // survives pass 2 and goes at the end of pass 3, when its count reaches 3.
  for (int pass = 1; pass <= 3; ++pass) {
    m_Effects->AddTime(0.1f);
    m_Effects->UpdateAndRender(nullptr, 0);
    if (pass == 1) {
      // The three done after one update went in the same pass, each updated.
      ASSERT_EQ(m_Effects->GetCount(), 1u);
      EXPECT_EQ(m_Effects->GetAt(0), played);
    }
  }
  EXPECT_EQ(m_Effects->GetCount(), 0u);
}

TEST_F(EffectsTest, AnEffectSpawnedDuringAPassIsUpdatedInIt) {
  const CDBNodePtr spawner = Counting("game.fx.spawner", 0);
  const CDBNodePtr child = Counting("game.fx.child", 0);
  TSmartPtr<CDBGameFX> first = m_Effects->Spawn(spawner);
  TSmartPtr<CDBGameFX> second;
  // Adds to the list while the container is walking it. The guard makes one child in total, and
  // holding it in `second` prevents it from being retired as abandoned.
  AsTest(first.Get())->m_OnUpdate = [&] {
    if (!second) second = m_Effects->Spawn(child);
  };
  m_Effects->AddTime(0.1f);
  m_Effects->UpdateAndRender(nullptr, 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(AsTest(second.Get())->m_iUpdates, 1);
  EXPECT_EQ(AsTest(second.Get())->m_iRenders, 1);
}

TEST_F(EffectsTest, PlayFXOnNeedsASceneNodeAndTheEffectFollowsIt) {
  const CDBNodePtr def = Counting("game.fx.on", 0);
  TSmartPtr<CWorldObject> bare = Thing(Vec3{}, false);
  // Neither a bare object nor a null one gets an effect, so nothing is listed.
  m_Effects->PlayFXOn(def, bare.Get());
  m_Effects->PlayFXOn(def, nullptr);
  EXPECT_EQ(m_Effects->GetCount(), 0u);

  TSmartPtr<CWorldObject> carrier = Thing(Vec3{3, 0, 4});
  m_Effects->PlayFXOn(def, carrier.Get());
  ASSERT_EQ(m_Effects->GetCount(), 1u);
  CDBGameFX* fx = m_Effects->GetAt(0);
  EXPECT_TRUE(fx->GetKeep());
  EXPECT_EQ(m_Effects->FindAttached(def, carrier.Get()), fx);
  // While the carrier lives, searching for null must not match an effect that is attached to it.
  EXPECT_EQ(m_Effects->FindAttached(def, nullptr), nullptr);
  EXPECT_EQ(m_Effects->FindAttached(Counting("game.fx.else", 0), carrier.Get()), nullptr);
  m_Effects->AddTime(0.1f);
  m_Effects->UpdateAndRender(nullptr, 0);
  // The carrier's position arrives with the update, which is why the pass needed some time added
  // first.
  EXPECT_EQ(fx->GetPosition(), (Vec3{3, 0, 4}));
  carrier.Reset();
  // The attachment is weak: with the carrier destroyed it reads as null, and so equals the null
  // asked for.
  EXPECT_EQ(m_Effects->FindAttached(def, nullptr), fx);  // gone matches none

  // A definition without an effect instance plays nothing.
  m_Effects->PlayFX(m_App.Path("game.fx.empty"), Vec3{}, Vec3{}, nullptr, nullptr, nullptr);
  EXPECT_EQ(m_Effects->GetCount(), 1u);
}

TEST_F(EffectsTest, FindNearestTakesTheEarlierOfEquallyNearOnes) {
  const CDBNodePtr def = Counting("game.fx.near", 0);
  // The distances from the origin are 1, 1 and 0.00005. The returned pointers are dropped, but no
  // pass runs here, so the effects stay listed.
  for (const Vec3& at : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{0.00005f, 0, 0}}) {
    m_Effects->SpawnAt(def, at, nullptr, nullptr);
  }
  EXPECT_EQ(m_Effects->FindNearest(def, Vec3{0, 0, 0}, 2.0f), m_Effects->GetAt(2));
  m_Effects->Remove(m_Effects->GetAt(2));
  // With the closest removed, the first two tie at distance 1, and the earlier in the list wins.
  EXPECT_EQ(m_Effects->FindNearest(def, Vec3{0, 0, 0}, 2.0f), m_Effects->GetAt(0));
  EXPECT_EQ(m_Effects->FindNearest(def, Vec3{0, 0, 0}, 1.0f), nullptr);  // strictly within
  // The effect at (1, 0, 0) is 0.00005 away, inside the radius of 0.0001; in the next line it is
  // 0.0002 away and no longer found.
  EXPECT_EQ(m_Effects->FindNearest(def, Vec3{1, 0, 0.00005f}, 0.0001f), m_Effects->GetAt(0));
  EXPECT_EQ(m_Effects->FindNearest(def, Vec3{1, 0, 0.0002f}, 0.0001f), nullptr);
  // An effect stands at exactly this point, but it was made from another definition and so does
  // not count.
  EXPECT_EQ(m_Effects->FindNearest(Counting("game.fx.far", 0), Vec3{1, 0, 0}, 2.0f), nullptr);
}

TEST_F(EffectsTest, RemoveAndDestructionLeaveNoEffectBehindTwiceDestroyed) {
  // Compared again after the inner scope has closed, when the local references are gone too; a
  // leaked effect would raise the count.
  const i64 blocks = GetLiveBlockCount();
  {
    const CDBNodePtr def = Counting("game.fx.gone", 0);
    TSmartPtr<CDBGameFX> listed = m_Effects->Spawn(def);
    TSmartPtr<CDBGameFX> loose(new CDBGameFX(m_Effects.Get()));
    m_Effects->Remove(loose.Get());  // not listed: only its owner link goes
    EXPECT_EQ(loose->GetOwner(), nullptr);
    EXPECT_EQ(m_Effects->GetCount(), 1u);
    m_Effects->Remove(listed.Get());
    EXPECT_EQ(listed->GetOwner(), nullptr);
    EXPECT_EQ(m_Effects->GetCount(), 0u);
    // One reference left, the local one: Remove gave back the list's reference exactly once.
    EXPECT_EQ(listed->m_uiRefCnt, 1u);

    // Destroyed while still owned: it leaves the list itself.
    TSmartPtr<CDBGameFX> doomed = m_Effects->Spawn(def);
    m_Effects->Spawn(def);
    ASSERT_EQ(m_Effects->GetCount(), 2u);
    CDBGameFX* raw = doomed.Get();
    // The count falls from 2 to 1 here and to 0 at the Reset, so the destructor runs while the
    // list still has the entry. It must take the entry out without releasing it again.
    raw->Release();  // the list's reference, as if it had been lost
    doomed.Reset();
    EXPECT_EQ(m_Effects->GetCount(), 1u);
    // Gives the container two listed effects when it is destroyed, one spawned and one played with
    // the keep flag.
    m_Effects->PlayFX(def, Vec3{}, Vec3{}, nullptr, nullptr, nullptr);
    m_Effects.Reset();  // the container goes with listed effects
    // The tree holds its own reference to the definition, which would otherwise still count as
    // live blocks.
    m_App.Path("game.fx").GetNode()->RemoveChild(def);
  }
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST_F(EffectsTest, PlacedEffectsComeFromPlacementsAndRunFromTheNextPass) {
  TSmartPtr<CDBGameFX> instance(new CTestFX());
  Definition("game.fx.default", instance.Get());
  CDBNodePtr level = m_App.Path("world.effects");
  // The children of this node are the placed effects; the pass walks them as well as the spawned
  // list.
  m_Effects->SetInstanceRoot(level);
  EXPECT_STREQ(m_Effects->GetChildKind(), "FX");

  SSlabPlacement placement;
  placement.m_sPath = "/game.fx.default";
  placement.m_vOrigin = Vec3{1, 0, 2};
  const CDBNodePtr made = m_Effects->CreateInstance(placement);
  // KindCast checks for CDBGameFX, since the test class declares no kind of its own; the static
  // cast then relies on the definition's instance being a CTestFX.
  CTestFX* fx = static_cast<CTestFX*>(KindCast<CDBGameFX>(made.Get()));
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(level.GetChildCount(), 1u);
  EXPECT_EQ(level.GetChild(0), made);
  // The name is the last part of the placement's path.
  EXPECT_STREQ(made.GetName().GetCStr(), "default");
  EXPECT_EQ(fx->GetPosition(), (Vec3{1, 0, 2}));
  EXPECT_STREQ(fx->GetDefPath().GetCStr(), "/game.fx.default");
  EXPECT_EQ(fx->GetOwner(), nullptr);
  level.GetOrAddChild("plain");  // not an effect: skipped

  m_Effects->AddTime(0.1f);
  m_Effects->UpdateAndRender(nullptr, 7);
  EXPECT_EQ(fx->m_iUpdates, 1);
  EXPECT_EQ(fx->m_iRenders, 1);
  // No time was added since the last pass, so this one renders again without an update.
  m_Effects->UpdateAndRender(nullptr, 7);
  EXPECT_EQ(fx->m_iUpdates, 1);
  EXPECT_EQ(fx->m_iRenders, 2);
  EXPECT_EQ(m_Effects->GetCount(), 0u);  // placed effects are never listed

  // A path that names nothing gives a plain effect without a name of its own.
  placement.m_sPath = "/game.fx.none";
  const CDBNodePtr plain = m_Effects->CreateInstance(placement);
  ASSERT_NE(KindCast<CDBGameFX>(plain.Get()), nullptr);
  // With no definition to name it after, the name is made from the child kind "FX" and a number.
  EXPECT_STREQ(plain.GetName().GetCStr(), "FX_0");
}

}  // namespace
}  // namespace vost::test

// Noise sources, the noise list and the noise message: a game world over the
// query tests' grid (data/queries.tiles of the world tests) with its game
// collision world, listeners that note the messages they get, and a shot's
// noise (radius 10, loudness 1, duration 0.5, decay 2.0 x 0.1: it reaches
// 0.9 of its loudness and a radius of 9).

#include "../gameworld/TileFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/Noise.h"
#include "characters/NoiseMessage.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "foundation/MemoryStream.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "kinds/EngineDBKinds.h"
#include "scenegraph/SGNode.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vost::test {
namespace {

/// What one listener heard.
struct SHeard {
  float m_fLoudness;
  float m_fTimeStep;
  u32 m_uKind;
  u32 m_uSource;
  Vec3 m_vPosition;
  Vec3 m_vDirection;
};

/// A world object standing at a place, with a hearing node around it.
class CListener : public CWorldObject {
 public:
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Noise* noise = KindCast<WMsg_Noise>(message)) {
      m_aHeard.push_back({noise->GetLoudness(), noise->GetTimeStep(), noise->GetKind(), noise->GetSourceId(),
                          noise->GetPosition(), noise->GetDirection()});
      if (m_OnHeard) m_OnHeard();
    }
  }
  std::vector<SHeard> m_aHeard;
  std::function<void()> m_OnHeard;
};

/// A game world whose collision world exists without a level file.
class CNoiseWorld : public CGameWorld {
 public:
  CNoiseWorld() {
    m_spCollisionWorld = CreateCollisionWorld();
    m_spStatic = new CStaticCollision();
    EXPECT_TRUE(m_spStatic->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
    EXPECT_TRUE(m_spCollisionWorld->SetStaticCollision(m_spStatic.Get()));
  }
  ~CNoiseWorld() override {
    for (CPhysicsNode* node : m_aNodes) node->Destroy();
    m_spCollisionWorld->Clear();
    m_aListeners.clear();
  }

  /// A listener (kept by the world) with id `id` at `position` whose hearing node (mask 2, or
  /// `mask`) has radius `reach`.
  CListener* AddListener(u32 id, const Vec3& position, float reach = 0.25f, u32 mask = CNoiseList::kHearingMask) {
    TSmartPtr<CListener> listener(new CListener());
    TSmartPtr<CSGNode> node(new CSGNode());
    Matrix43 at = kMatrix43Identity;
    at.Translation() = position;
    node->m_Spatial.SetLocalTransform(at);
    node->UpdateTransformRoot(nullptr, 0);
    listener->SetSceneNode(node.Get());
    listener->Setup(CDBNodePtr(), id, this);
    m_IdMap.Add(id, TSmartPtr<CRefObject>(listener.Get()));
    CPhysicsSphere* sphere = new CPhysicsSphere(reach);
    sphere->m_pOwner = listener.Get();
    sphere->m_uCollisionMask = mask;
    sphere->SetTransform(at);
    m_spCollisionWorld->AddNode(sphere, true);
    m_aNodes.push_back(sphere);
    m_aListeners.push_back(listener);
    return listener.Get();
  }
  /// The listener leaves the id map: messages find it no more.
  void Forget(u32 id, CWorldObject* object) { m_IdMap.Remove(id, TSmartPtr<CRefObject>(object)); }

  TSmartPtr<CStaticCollision> m_spStatic;
  std::vector<CPhysicsNode*> m_aNodes;
  std::vector<TSmartPtr<CListener>> m_aListeners;
};

class NoiseTest : public ::testing::Test, public STileDatabase {
 protected:
  NoiseTest() {
    m_spWorld = new CNoiseWorld();
    m_spWorld->m_Grid.ReadTiles(MakeTiles(TileFixture("queries.tiles")), CWorldGrid::MakeKey(0, 0), 20, {1, 0}, {0, 1});
  }
  ~NoiseTest() override {
    m_Shot.Leave();
    m_spWorld.Reset();
  }

  /// The shot's noise at `position`, added to the world's list.
  void Shoot(const Vec3& position) {
    m_Shot.m_vPosition = position;
    m_Shot.m_fRadius = 10.0f;
    m_Shot.m_fLoudness = 1.0f;
    m_Shot.m_fDuration = 0.5f;
    m_Shot.m_fDecayFactor = 2.0f;
    m_Shot.m_fDecayRate = 0.1f;
    m_Shot.m_uKind = 1;
    List().Add(m_Shot);
  }
  CNoiseList& List() { return m_spWorld->m_NoiseList; }

  TSmartPtr<CNoiseWorld> m_spWorld;
  CNoiseSource m_Shot;
};

// Open ground beyond the query grid's room, far from walls and pits.
const Vec3 kHere{10.5f, 0, 16.5f};

Vec3 East(float d) { return kHere + Vec3{d, 0, 0}; }

TEST_F(NoiseTest, ASourceStartsAsKindFourPointingUpWithoutDecay) {
  CNoiseSource source;
  EXPECT_EQ(source.m_fAge, 0.0f);
  EXPECT_EQ(source.m_uKind, 4u);
  EXPECT_EQ(source.m_vPosition, (Vec3{0, 0, 0}));
  EXPECT_EQ(source.m_vDirection, (Vec3{0, 1, 0}));
  for (float value : {source.m_fRadius, source.m_fLoudness, source.m_fDuration, source.m_fDecayRate}) {
    EXPECT_EQ(value, 1.0f);
  }
  EXPECT_EQ(source.m_fDecayFactor, 0.0f);
  EXPECT_EQ(source.m_Source.Get(), nullptr);
  EXPECT_EQ(source.GetList(), nullptr);
}

TEST_F(NoiseTest, ListenersHearTheLoudnessFallingOffToTheReach) {
  CListener* at = m_spWorld->AddListener(1, kHere);
  CListener* half = m_spWorld->AddListener(2, East(4.5f));
  // Its centre 9 away, its node reaching into the sphere.
  CListener* edge = m_spWorld->AddListener(3, East(-9.0f), 1.0f);
  // Reaching in with a node that does not hear.
  CListener* deaf = m_spWorld->AddListener(4, East(2.0f), 0.25f, 1);
  CListener* far = m_spWorld->AddListener(5, East(9.5f), 0.25f);
  Shoot(kHere);
  List().Propagate(1.0f / 30, 0.0f);

  ASSERT_EQ(at->m_aHeard.size(), 1u);
  EXPECT_FLOAT_EQ(at->m_aHeard[0].m_fLoudness, 0.9f);
  ASSERT_EQ(half->m_aHeard.size(), 1u);
  EXPECT_FLOAT_EQ(half->m_aHeard[0].m_fLoudness, 0.45f);
  ASSERT_EQ(edge->m_aHeard.size(), 1u);
  EXPECT_EQ(edge->m_aHeard[0].m_fLoudness, 0.0f);
  EXPECT_TRUE(deaf->m_aHeard.empty());
  EXPECT_TRUE(far->m_aHeard.empty());

  const SHeard& heard = at->m_aHeard[0];
  EXPECT_EQ(heard.m_uKind, 1u);
  EXPECT_EQ(heard.m_uSource, CNoiseList::kNoSource);
  EXPECT_EQ(heard.m_vPosition, kHere);
  EXPECT_EQ(heard.m_vDirection, (Vec3{0, 1, 0}));
  EXPECT_FLOAT_EQ(heard.m_fTimeStep, 1.0f / 30);
}

TEST_F(NoiseTest, TheAmbientLevelMustBeReached) {
  const struct {
    float ambient;
    float distance;
    bool heard;
  } cases[] = {{0.45f, 4.5f, true}, {0.45f, 4.6f, false}, {0.95f, 0.0f, false}, {0.9f, 0.0f, true}};
  u32 id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    CListener* listener = m_spWorld->AddListener(++id, East(c.distance));
    Shoot(kHere);
    List().Propagate(0.02f, c.ambient);
    EXPECT_EQ(listener->m_aHeard.size(), c.heard ? 1u : 0u);
    m_spWorld->Forget(id, listener);
  }
}

TEST_F(NoiseTest, WallsBetweenTheRaisedPointsStopTheNoise) {
  // Below the ground, so that the raised points meet the query room's
  // walls: one stands between x 2.5 and 9.5 on row 6, none up to 7.5.
  CListener* behind = m_spWorld->AddListener(1, Vec3{9.5f, -4.5f, 6.5f});
  CListener* inside = m_spWorld->AddListener(2, Vec3{7.5f, -4.5f, 6.5f});
  Shoot(Vec3{2.5f, -4.5f, 6.5f});
  List().Propagate(0.02f, 0.0f);
  EXPECT_TRUE(behind->m_aHeard.empty());
  EXPECT_EQ(inside->m_aHeard.size(), 1u);
}

TEST_F(NoiseTest, ASourceNeverHearsItselfAndAGoneOneHasNoId) {
  CListener* maker = m_spWorld->AddListener(1, kHere);
  CListener* other = m_spWorld->AddListener(2, East(1.0f));
  m_Shot.m_Source = maker;
  Shoot(kHere);
  List().Propagate(0.02f, 0.0f);
  EXPECT_TRUE(maker->m_aHeard.empty());
  ASSERT_EQ(other->m_aHeard.size(), 1u);
  EXPECT_EQ(other->m_aHeard[0].m_uSource, 1u);

  TSmartPtr<CWorldObject> gone(new CWorldObject());
  gone->Setup(CDBNodePtr(), 77, m_spWorld.Get());
  m_Shot.m_Source = gone.Get();
  gone.Reset();
  Shoot(kHere);
  List().Propagate(0.02f, 0.0f);
  ASSERT_EQ(maker->m_aHeard.size(), 1u);
  EXPECT_EQ(maker->m_aHeard[0].m_uSource, 0xFFFFFFFFu);
}

TEST_F(NoiseTest, ANoiseIsHeardOnceAtItsLastPlaceThenLeaves) {
  CListener* near = m_spWorld->AddListener(1, East(1.0f));
  Shoot(East(30.0f));
  Shoot(kHere);
  EXPECT_EQ(List().GetCount(), 1u);
  EXPECT_EQ(m_Shot.m_fAge, 0.0f);
  List().Propagate(0.02f, 0.0f);
  ASSERT_EQ(near->m_aHeard.size(), 1u);
  EXPECT_EQ(near->m_aHeard[0].m_vPosition, kHere);
  EXPECT_EQ(m_Shot.m_fAge, 0.5f);
  EXPECT_EQ(List().GetCount(), 1u);
  List().Propagate(0.02f, 0.0f);
  EXPECT_EQ(near->m_aHeard.size(), 1u);
  EXPECT_EQ(List().GetCount(), 0u);
  EXPECT_EQ(m_Shot.GetList(), nullptr);
}

TEST_F(NoiseTest, WithoutDecayTheNoiseKeepsItsLoudness) {
  CListener* at = m_spWorld->AddListener(1, kHere);
  CListener* far = m_spWorld->AddListener(2, East(9.5f));
  Shoot(kHere);
  m_Shot.m_fDecayFactor = 0.0f;
  List().Propagate(0.02f, 0.0f);
  ASSERT_EQ(at->m_aHeard.size(), 1u);
  EXPECT_EQ(at->m_aHeard[0].m_fLoudness, 1.0f);
  ASSERT_EQ(far->m_aHeard.size(), 1u);
  EXPECT_NEAR(far->m_aHeard[0].m_fLoudness, 0.05f, 1e-6f);
}

TEST_F(NoiseTest, ListenersMayAddAndDestroySourcesWhileTheyHear) {
  CListener* listener = m_spWorld->AddListener(1, kHere);
  auto second = std::make_unique<CNoiseSource>();
  CNoiseSource third;
  second->m_vPosition = third.m_vPosition = kHere;
  Shoot(kHere);
  List().Add(*second);
  List().Add(third);
  // Hearing the shot destroys the second noise and re-adds the third.
  listener->m_OnHeard = [&] {
    second.reset();
    List().Add(third);
  };
  List().Propagate(0.02f, 0.0f);
  listener->m_OnHeard = nullptr;
  // The shot and the third noise (once, at its new place) were heard.
  EXPECT_EQ(listener->m_aHeard.size(), 2u);
  EXPECT_EQ(List().GetCount(), 2u);
  List().Clear();
  EXPECT_EQ(third.GetList(), nullptr);
  EXPECT_EQ(m_Shot.GetList(), nullptr);
}

TEST(NoiseMessageTest, TheKindIsRegisteredAndStreamsFortyEightBytes) {
  RegisterEngineDBKinds();
  CDBManager database;
  RegisterGameKinds(database);
  CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldmsg");
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->FindByTag(0x774E4F49), &WMsg_Noise::ms_ClassRecord);
  EXPECT_EQ(registry->FindByName("WMsg_Noise"), &WMsg_Noise::ms_ClassRecord);
  EXPECT_EQ(WMsg_Noise::ms_RTTI.m_pParent, &CWorldMsg::ms_RTTI);

  WMsg_Noise message;
  EXPECT_EQ(message.GetDirection(), (Vec3{0, 1, 0}));
  EXPECT_EQ(message.GetFlags(), 0x20000u);
  message.SetSender(0x11);
  message.SetTarget(0x22);
  message.SetLoudness(0.9f);
  message.SetTimeStep(0.5f);
  message.SetKind(3);
  message.SetSourceId(0x44);
  message.SetPosition(Vec3{1, 2, 3});
  message.SetDirection(Vec3{0, 0, -1});
  CMemoryStream stream(64);
  CChunkWriter writer;
  writer.Attach(&stream);
  ASSERT_TRUE(message.Write(writer));
  ASSERT_EQ(stream.GetLength(), 48u);
  auto word = [&](u32 index) {
    u32 value;
    std::memcpy(&value, stream.GetData() + 4 * index, 4);
    return value;
  };
  const u32 expected[12] = {0, 0, 0xFFFF0000u, 0x10000, 0x20000, 0x30000, 0x44, 3, 0x8000, 58982, 0x22, 0x11};
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(word(i), expected[i]) << i;

  stream.Seek(0, IStream::kSeekStart);
  CChunkReader reader;
  reader.Begin(&stream, true);
  TSmartPtr<CSerializable> read(WMsg_Noise::ms_ClassRecord.CreateFromStream(reader));
  const WMsg_Noise* copy = KindCast<WMsg_Noise>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->GetLoudness(), 0.899994f, 1e-6f);
  EXPECT_EQ(copy->GetTarget(), 0x22u);
  EXPECT_EQ(copy->GetSourceId(), 0x44u);
  EXPECT_EQ(copy->GetDirection(), (Vec3{0, 0, -1}));
}

}  // namespace
}  // namespace vost::test

// The "emitter" node: its keys bound to fields with their defaults, what an
// instance copies of it, and what it refuses.

#include "ParticleTestSupport.h"

#include "database/ObjectStream.h"
#include "foundation/Stream.h"

#include <vector>

namespace vost {
namespace {

using test::ParticleTest;
using DBParticleEmitter = ParticleTest;

TEST_F(DBParticleEmitter, AKeylessNodeHasTheDefaultsAndItsInstanceNeverEmits) {
  const CDBNodePtr node = Emitter("plain");
  const auto* emitter = KindCast<CDBParticleEmitter>(node.Get());
  ASSERT_NE(emitter, nullptr);
  // Scale-like fields start at 1 and the emit rate at 0, so a node without keys is a valid emitter
  // that stays silent.
  EXPECT_EQ(emitter->m_fDrag, 1.0f);
  EXPECT_EQ(emitter->m_fBounciness, 1.0f);
  EXPECT_EQ(emitter->m_fSpinWarmupStartScale, 1.0f);
  EXPECT_EQ(emitter->m_Color, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(emitter->m_fEmitRate, 0.0f);
  EXPECT_FALSE(emitter->m_bSpherical);
  // 49 keys, listed in declaration order.
  ASSERT_EQ(emitter->Count(), 49u);
  // Samples the first, one middle and the last of the 49 indices. A key inserted into the list
  // shifts those after it, so these positions need updating along with the count.
  EXPECT_STREQ(emitter->GetNameAt(0), "emit_rate");
  EXPECT_STREQ(emitter->GetNameAt(31), "color");
  EXPECT_STREQ(emitter->GetNameAt(48), "box3");

  CParticleEmitterInstance* instance = Make("plain", true);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetDefinition(), emitter);
  // Four components of 1 become four bytes of 255, which hides their order; the tinted emitter
  // below tests that.
  EXPECT_EQ(instance->m_uColor, 0xFFFFFFFFu);
  EXPECT_EQ(instance->m_uFlags, u32(CParticleEmitterInstance::kFollowOwner | CParticleEmitterInstance::kWorldSpace));
  EXPECT_EQ(instance->GetTileCount(), 0u);
  // At an emit rate of 0, even ten steps must not bring a particle to life.
  Step(10);
  EXPECT_EQ(Manager().GetLiveCount(), 0);
}

TEST_F(DBParticleEmitter, TheStartUpKindTableRegistersTheKindAndItsTag) {
  // The node is created by kind name, without loading a file, so the cast succeeds only if the
  // registered kind made it.
  const CDBNodePtr node = m_spDatabase->GetRoot().FindOrCreateChild("emitter", "made");
  ASSERT_NE(KindCast<CDBParticleEmitter>(node.Get()), nullptr);
  // "DBEM" in reading order: the bytes 44 42 45 4D.
  EXPECT_EQ(node.GetNode()->GetClassRecord()->m_uTag, 0x4D454244u);
  EXPECT_STREQ(node.GetNode()->GetClassRecord()->m_pszKindName, "emitter");
}

TEST_F(DBParticleEmitter, TheFirstColourComponentIsAlpha) {
  CParticleEmitterInstance* instance = Make("tinted");
  ASSERT_NE(instance, nullptr);
  // Half-transparent red: alpha 127 on top, red in the low byte.
  EXPECT_EQ(instance->m_uColor, 0x7F0000FFu);
}

TEST_F(DBParticleEmitter, LoadedKeysReachTheFieldsAndTheInstance) {
  const auto* emitter = KindCast<CDBParticleEmitter>(Emitter("burst").Get());
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->m_fEmitRate, 10.0f);
  EXPECT_EQ(emitter->m_fSpinWarmupStartScale, 3.0f);
  EXPECT_TRUE(emitter->m_bSizeFromObject);
  // Keys read back by name, and a set by name writes the field.
  EXPECT_EQ(emitter->GetReal("spin_warmup_start_scale", 0.0f), 3.0f);
  // The value is set through the node and read through the pointer taken earlier. Both see the
  // same field, so there is no separate copy to refresh.
  Emitter("burst")->SetReal("spin_warmup_speed_threshold", 4.0f);
  EXPECT_EQ(emitter->m_fSpinWarmupSpeedThreshold, 4.0f);

  CParticleEmitterInstance* instance = Make("burst");
  ASSERT_NE(instance, nullptr);
  using I = CParticleEmitterInstance;
  // "local" clears the world-space bit; the stored-only bit is still set.
  EXPECT_EQ(instance->m_uFlags, u32(I::kFollowOwner | I::kSpark | I::kBounce | I::kSizeFromObject));
  EXPECT_EQ(instance->m_fLifeTime, 2.0f);
  EXPECT_EQ(instance->m_fDrag, 1.0f);
}

TEST_F(DBParticleEmitter, AClonedNodeKeepsItsFieldsBound) {
  // The clone handle keeps the copied node alive while copy points into it.
  const CDBNodePtr clone = Emitter("burst").Clone();
  const auto* copy = KindCast<CDBParticleEmitter>(clone.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_fEmitRate, 10.0f);
  EXPECT_TRUE(copy->m_bSpark);
  // If the clone's keys were still bound to the fields of the original, this write would change
  // the source. The copy has to show 3 while the source stays at 10.
  clone->SetReal("emit_rate", 3.0f);
  EXPECT_EQ(copy->m_fEmitRate, 3.0f);
  EXPECT_EQ(KindCast<CDBParticleEmitter>(Emitter("burst").Get())->m_fEmitRate, 10.0f);
}

TEST_F(DBParticleEmitter, ANodeOfAnotherKindMakesAnInertInstanceAndNoNodeNone) {
  // A node of the wrong kind still gives an instance, but one with no definition and a rate of 0,
  // so callers have to allow for a null definition.
  CParticleEmitterInstance* inert = Make("other", true);
  ASSERT_NE(inert, nullptr);
  EXPECT_EQ(inert->GetDefinition(), nullptr);
  EXPECT_EQ(inert->m_fEmitRate, 0.0f);
  EXPECT_EQ(Manager().CreateEmitter(CDBNodePtr(), nullptr), nullptr);
  // Only the inert instance is listed; the refused null node leaves no entry.
  EXPECT_EQ(Manager().GetEmitters().GetCount(), 1u);
}

TEST_F(DBParticleEmitter, AStoredNodeReadsBackAndATruncatedOneGivesNoNode) {
  std::vector<u8> buffer(8192);
  CStream out(buffer.data(), u32(buffer.size()), true);
  ASSERT_TRUE(CObjectStream::WriteRoot(&m_spDatabase->GetRegistry(), Emitter("burst").Get(), &out));
  // Tell gives the number of bytes written, so the reads below see the stored object and not the
  // unused rest of the 8192.
  const u32 size = u32(out.Tell());
  // The same bytes are read twice, once in full and once with the last 9 cut off. The short read
  // has to give null, not a node with some of its fields filled.
  for (u32 length : {size, size - 9}) {
    CStream in(buffer.data(), length, false);
    // The smart pointer takes the object that was read, so each pass releases its own.
    TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&m_spDatabase->GetRegistry(), &in));
    const auto* emitter = KindCast<CDBParticleEmitter>(object.Get());
    if (length == size) {
      ASSERT_NE(emitter, nullptr);
      EXPECT_EQ(emitter->m_fEmitRate, 10.0f);
      EXPECT_TRUE(emitter->m_bBounce);
    } else {
      EXPECT_EQ(emitter, nullptr);
    }
  }
}

}  // namespace
}  // namespace vost

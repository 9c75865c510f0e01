// The particle manager as the application makes and unmakes it: through the
// creator the particle library hands in, with an empty pool of 1500 records.

#include "app/EngineServices.h"
#include "particles/ParticleManager.h"

#include <gtest/gtest.h>

using namespace vost;

TEST(ParticleManager, TheApplicationsCreatorMakesAnEmptyPool) {
  RegisterParticleManagerCreator();
  ASSERT_NE(CEngineServices::GetParticleManagerCreator(), nullptr);
  CParticleManager* manager = CEngineServices::GetParticleManagerCreator()();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetMaxParticles(), 1500);
  EXPECT_EQ(manager->GetParticleLimit(), 1500);
  EXPECT_EQ(manager->GetLiveCount(), 0);
  EXPECT_EQ(manager->GetMaterialCount(), 0u);
  EXPECT_EQ(manager->m_fRateScale, 1.0f);
  for (u32 i : {0u, 1499u}) {
    const CParticle& record = manager->GetParticle(i);
    EXPECT_EQ(record.m_afRect[2], 1.0f);
    EXPECT_EQ(record.m_afRect[3], 1.0f);
    EXPECT_EQ(record.m_pMaterial, nullptr);
    EXPECT_EQ(record.m_uiFlags, 0u);
  }
  CEngineServices::GetParticleManagerDestroyer()(manager);
  CEngineServices::Clear();
}

#pragma once

// The world of the progress tests: the application started over the
// progress tests' data (two chapters of three floors, a home stage and a
// mission, a weapon and a hat, the profile template), with recording app
// states ("INIT" current) and the sound and texture services.

#include "../gameapp/AppTestSupport.h"
#include "items/Inventory.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"

namespace vost::test {

inline constexpr const char* kProgressTestData = VOST_SOURCE_DIR "/tests/game/progress/data";

class ProgressTest : public ::testing::Test {
 protected:
  ProgressTest() : m_World("x86_64", kProgressTestData) {}
  void SetUp() override {
    SAppWorld::UseServices();
    UseRecordingStates();
    m_World.Start();
    Journal().clear();
  }

  CApp& App() { return *m_World.app; }
  CDBNodePtr Node(const char* path) const { return m_World.Node(path); }
  TSmartPtr<CDB_profile> ActiveProfile() { return GetActiveProfile(); }
  TSmartPtr<CDB_profile_stats> Stats() { return GetProfileStatistics(ActiveProfile().Get()); }
  TSmartPtr<CDB_chapter_def> Chapter(u32 index) { return GetChapterDefByIndex(index); }

  SAppWorld m_World;
};

}  // namespace vost::test

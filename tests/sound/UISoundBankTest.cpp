// The UI sound bank: events play the node their parameter links to, names
// are resolved at every call, Stop retires the newest sound of an event; and
// the game's own bank links every event to a sample over a sound file that
// exists.

#include "SoundTestSupport.h"
#include "database/DBKindRegistry.h"
#include "files/DBResource.h"
#include "sound/SoundSource3D.h"
#include "sound/UISoundBank.h"

#include <filesystem>

namespace vost::test {
namespace {

// Builds a small table of events in the database, opens a CUISoundBank over it and judges each
// Play and Stop by the sources in the sound manager's lists. An event is a string parameter of the
// node "/ui.sounds", its value the path of a sample or group. The tests on this fixture share the
// database, manager and platform of SoundTest; the last test builds its own set from the game's
// data instead.
class UISoundBankTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    m_Bank = m_pDatabase->GetRoot().FindOrCreateChild("node", "ui").FindOrCreateChild("node", "sounds");
    m_Bank->SetString("MENU_back", "/sounds.back");
    m_Bank->SetString("MENU_action", "/sounds.pair");
    m_Bank->SetString("MENU_counterloop", "/sounds.fire");
    // Two links that lead nowhere: an empty path, and one to a node that sounds.hxx does not have.
    m_Bank->SetString("MENU_empty", "");
    m_Bank->SetString("MENU_nowhere", "/sounds.none");
    // Made after the node: a bank created first finds none and stays silent even when the node
    // appears later.
    m_spBank = new CUISoundBank("/ui.sounds");
  }
  void TearDown() override {
    m_spBank.Reset();
    m_Bank.Reset();
    SoundTest::TearDown();
  }

  const CSoundSourceList& Active() const { return m_pManager->GetActiveList(); }

  CDBNodePtr m_Bank;
  TSmartPtr<CUISoundBank> m_spBank;
};

TEST_F(UISoundBankTest, AnEventPlaysItsLinkedSampleOnceAsAPlainSound) {
  ASSERT_TRUE(m_spBank->HasNode());
  // "back" has volume 1.0, so the voice is expected at 1.0 * 0.5 = 0.5.
  m_pManager->SetSfxVolume(0.5f);
  m_spBank->Play("MENU_back");
  ASSERT_EQ(Active().GetCount(), 1);
  CSoundSource* source = Active().GetLast();
  EXPECT_EQ(source->GetSample(), SampleAt("back"));
  EXPECT_EQ(dynamic_cast<CSoundSource3D*>(source), nullptr);
  Step();
  EXPECT_EQ(VoiceOf(source)->m_iPlays, 1);
  EXPECT_FLOAT_EQ(VoiceOf(source)->m_fVolume, 0.5f);

  // "menu_back" differs from a playing event only in case, so this also pins that names are
  // case-sensitive.
  for (const char* nothing : {"MENU_unknown", "MENU_empty", "MENU_nowhere", "", "menu_back"}) {
    m_spBank->Play(nothing);
    m_spBank->Stop(nothing);
  }
  m_spBank->Play(nullptr);
  EXPECT_EQ(Active().GetCount(), 1);
}

TEST_F(UISoundBankTest, AGroupPlaysAChildAndTheLinkIsReadAtEveryCall) {
  // Both draws are 0, yet "first" and then "second" are expected: a draw is not a plain child
  // index, and the second call does not repeat the child just played.
  m_Platform.m_Random.m_Script = {0, 0};
  m_spBank->Play("MENU_action", 1.0f);
  m_spBank->Play("MENU_action", 1.0f);
  ASSERT_EQ(Active().GetCount(), 2);
  EXPECT_EQ(Active().GetFirst()->GetSample(), SampleAt("pair.first"));
  EXPECT_EQ(Active().GetLast()->GetSample(), SampleAt("pair.second"));

  // The same bank object is kept, so a link remembered from the earlier calls would still play a
  // child of "pair".
  m_Bank->SetString("MENU_action", "/sounds.tone");
  m_spBank->Play("MENU_action", 1.0f);
  EXPECT_EQ(Active().GetLast()->GetSample(), SampleAt("tone"));
}

TEST_F(UISoundBankTest, StopRetiresOnlyTheNewerOfTwo) {
  m_spBank->Play("MENU_counterloop");
  m_spBank->Play("MENU_counterloop");
  CSoundSource* older = Active().GetFirst();
  CSoundSource* newer = Active().GetLast();
  // These references keep both sources alive across Stop, so the pointers compared below stay
  // valid whatever the lists let go of.
  const TSmartPtr<CSoundSource> holds[] = {older, newer};
  m_spBank->Stop("MENU_counterloop");
  EXPECT_TRUE(m_pManager->GetRetiringList().Contains(newer));
  EXPECT_TRUE(Active().Contains(older));
}

TEST_F(UISoundBankTest, ABankWithoutItsNodeStaysSilent) {
  CUISoundBank missing("/ui.nothing");
  EXPECT_FALSE(missing.HasNode());
  missing.Play("MENU_back");
  // Made later, the node does not wake the bank up.
  m_pDatabase->GetRoot()
      .ResolveChild("ui")
      .FindOrCreateChild("node", "nothing")
      ->SetString("MENU_back", "/sounds.back");
  missing.Play("MENU_back");
  EXPECT_TRUE(Active().IsEmpty());
}

// --- The game's bank -----------------------------------------------------------------------

TEST(GameUISoundsTest, EveryEventLinksASampleOverAnExistingSound) {
  CSoundPlatform platform;
  // Must come before LoadFile, which can only create nodes of registered kinds.
  RegisterEngineDBKinds();
  const std::string source = std::string(VOST_SOURCE_DIR) + "/data/db";
  CFileDevice files(source.c_str(), source.c_str());
  CDBManager database;
  database.SetFileSystem(&files);
  ASSERT_TRUE(database.LoadFile("ui_sounds.hxx", database.GetRoot()));
  CSoundApp app;
  app.m_pDatabase = &database;
  CSoundManager manager;
  app.SetSoundManager(&manager);
  {
    // The inner scope ends the bank, the table and their node references before the manager is
    // unhooked and the kinds are cleared.
    CUISoundBank bank("/game.ui.sounds");
    ASSERT_TRUE(bank.HasNode());
    const CUISoundTable table("/game.ui.sounds");
    for (const char* event :
         {"MENU_action", "MENU_locked", "MENU_back", "MENU_navigate", "MENU_popup", "MENU_counterloop", "MENU_showline",
          "MENU_buy", "HUD_weapon_switch", "HUD_combo_select", "HUD_combo_fail", "HUD_combo_gained", "HUD_combo_lost",
          "HUD_combo_end", "HEART_beat", "RATING_fill", "RATING_lost", "ELEVATOR_open", "ELEVATOR_close"}) {
      const CDBNodePtr node = table.FindEvent(event);
      ASSERT_TRUE(node.IsValid()) << event;
      const String& url = node->GetString("url", String::GetEmpty());
      ASSERT_TRUE(CDBResource::IsFileURL(url)) << event;
      EXPECT_TRUE(std::filesystem::exists(std::string(VOST_SOURCE_DIR) + "/data/archives/data/" +
                                          CDBResource::GetFilePath(url)))
          << event << " " << url.GetCStr();
      // A sample without a volume is silent, so the default of 0 makes a missing one fail like a
      // zero one.
      EXPECT_GT(node->GetReal("volume", 0.0f), 0.0f) << event;
    }
    // The loop above read parameters only; the last check compares against the node's resource,
    // which this loads.
    database.GetRoot().ResolveChild("game").LoadResources(nullptr, 0);
    bank.Play("MENU_back");
    ASSERT_EQ(manager.GetActiveList().GetCount(), 1);
    // The expected sample is found by its own path, not through the bank, so a link to the wrong
    // sample fails here.
    EXPECT_EQ(manager.GetActiveList().GetLast()->GetSample(),
              KindCast<CSample>(database.GetRoot().ResolveString(String("game.sounds.ui.back")).GetResource()));
  }
  // The manager is declared after the app and so destroyed before it; without this the app would
  // be left pointing at a dead manager.
  app.SetSoundManager(nullptr);
  CDBKindRegistry::Clear();
}

}  // namespace
}  // namespace vost::test

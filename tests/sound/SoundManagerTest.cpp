// The sound manager on a recording device: group picks and cooldowns, the
// volume chain, the fades of plain sources, positioned sources, the channel
// gate, stopping, pausing, the music pair, and the lists' counted links.

#include "SoundTestSupport.h"
#include "sound/SoundSource3D.h"

#include <cmath>
#include <vector>

namespace vost::test {
namespace {

using EState = CRecordedVoice::EState;

// --- Groups ---------------------------------------------------------------------------

class SoundManagerTest : public SoundTest {
 protected:
  /// Picks from the group at `path` with the random answer `r`; the index
  /// of the child picked, -1 for none.
  int Pick(const char* path, u32 r) {
    m_Platform.m_Random.m_Script.push_back(r);
    CDBNodePtr node = Node(path);
    const CDBNodePtr group = node;
    CSample* sample = m_pManager->PickSample(node);
    if (!sample) return -1;
    u32 index = 0;
    EXPECT_TRUE(CDBNodePtr::IndexOfChild(group, node, index));
    EXPECT_EQ(sample, KindCast<CSample>(node.GetResource()));
    return static_cast<int>(index);
  }
};

TEST_F(SoundManagerTest, ASampleNodePlaysItsOwnSample) {
  CDBNodePtr node = Node("click");
  EXPECT_EQ(m_pManager->PickSample(node), SampleAt("click"));
  EXPECT_EQ(node, Node("click"));
  EXPECT_EQ(m_Platform.m_Random.m_iDraws, 0);
  for (const char* nothing : {"gone", "missing"}) {
    CDBNodePtr none = Node(nothing);
    EXPECT_EQ(m_pManager->PickSample(none), nullptr) << nothing;
    EXPECT_EQ(m_pManager->Play(Node(nothing), 1.0f, 0.0f), nullptr) << nothing;
  }
  EXPECT_TRUE(m_pManager->GetActiveList().IsEmpty());
}

TEST_F(SoundManagerTest, GroupsNeverRepeatAndFavourTheNextChild) {
  // One child: always it.
  for (u32 r : {0u, 1u, 7u}) EXPECT_EQ(Pick("single", r), 0);
  // Two: strictly alternating after the first pick, whatever is drawn.
  std::vector<int> pair;
  for (u32 r : {1u, 1u, 0u, 0u, 1u}) pair.push_back(Pick("pair", r));
  EXPECT_EQ(pair, (std::vector<int>{1, 0, 1, 0, 1}));

  // Three: after child `last`, each draw r gives (r mod 3), or the next child
  // when that is `last` again; so the next child comes twice as often.
  for (int last = 0; last < 3; ++last) {
    std::vector<int> counts(3, 0);
    for (u32 r = 0; r < 3; ++r) {
      m_pManager->Clear();
      ASSERT_EQ(Pick("hits", static_cast<u32>(last)), last);
      ++counts[Pick("hits", r)];
    }
    SCOPED_TRACE(last);
    EXPECT_EQ(counts[last], 0);
    EXPECT_EQ(counts[(last + 1) % 3], 2);
    EXPECT_EQ(counts[(last + 2) % 3], 1);
  }

  // A group of groups gives nothing, though the pick is kept.
  EXPECT_EQ(Pick("nested", 0), -1);
  EXPECT_EQ(m_pManager->GetGroupState(String("nested")).m_iLastPicked, 0);
}

TEST_F(SoundManagerTest, ACooldownDeniesWithoutDrawing) {
  ASSERT_EQ(Pick("rare", 0), 0);
  const SSoundGroupState after = m_pManager->GetGroupState(String("rare"));
  EXPECT_FLOAT_EQ(after.m_fCooldown, 0.5f);
  const int draws = m_Platform.m_Random.m_iDraws;
  m_Platform.m_Random.m_Script.clear();
  CDBNodePtr node = Node("rare");
  EXPECT_EQ(m_pManager->PickSample(node), nullptr);
  EXPECT_EQ(m_Platform.m_Random.m_iDraws, draws);
  EXPECT_EQ(m_pManager->GetGroupState(String("rare")), after);
  EXPECT_EQ(node, Node("rare"));

  Step(29);  // 0.5 - 29/60 left
  EXPECT_EQ(Pick("rare", 0), -1);
  Step(2);
  EXPECT_EQ(Pick("rare", 0), 1);
  // A group without a cooldown is never denied.
  for (int i = 0; i < 3; ++i) EXPECT_NE(Pick("hits", 0), -1);
}

// --- Plain sources ---------------------------------------------------------------------------

TEST_F(SoundManagerTest, LoopsSmoothTheirVolumeAndOtherSoundsJump) {
  CSoundSource* loop = m_pManager->Play(Node("fire"), 0.5f, 0.0f);
  CSoundSource* once = m_pManager->Play(Node("pickup"), 0.5f, 0.0f);
  ASSERT_TRUE(loop && once);
  const float expected[] = {0.1f, 0.18f, 0.244f};
  for (float level : expected) {
    Step();
    EXPECT_NEAR(loop->GetCurrentVolume(), level, 1e-6f);
    EXPECT_FLOAT_EQ(once->GetCurrentVolume(), 0.5f);
  }
  // The device gets the sample's volume times the current volume.
  EXPECT_FLOAT_EQ(VoiceOf(once)->m_fVolume, 0.8f * 0.5f);
  EXPECT_TRUE(VoiceOf(loop)->m_bLoop);

  // Toward 0 a loop drops to 0 below 0.07 instead of creeping.
  CSoundSource* quiet = m_pManager->Play(Node("fire"), 0.5f, 0.0f);
  Step();
  ASSERT_NEAR(quiet->GetCurrentVolume(), 0.1f, 1e-6f);
  quiet->SetVolume(0.0f);
  Step();
  EXPECT_NEAR(quiet->GetCurrentVolume(), 0.08f, 1e-6f);
  Step();
  EXPECT_EQ(quiet->GetCurrentVolume(), 0.0f);
  EXPECT_EQ(VoiceOf(quiet)->m_eState, EState::Stopped);
}

TEST_F(SoundManagerTest, EffectsFollowTheSettingsAndMusicDoesNot) {
  m_pManager->SetMusic(Node("music.left"), Node("music.right"), true);
  CSoundSource* effect = m_pManager->Play(Node("click"), 1.0f, 0.0f);
  Step(31);
  CSoundSource* music = m_pManager->GetCurrentMusic().m_spLeft.Get();
  ASSERT_TRUE(music && effect);
  EXPECT_FLOAT_EQ(VoiceOf(effect)->m_fVolume, 1.0f);
  const float musicGain = VoiceOf(music)->m_fVolume;
  EXPECT_GT(musicGain, 0.0f);

  m_pManager->SetSfxVolume(0.0f);
  music->SetVolume(0.5f);  // held still for the comparison
  const float current = music->GetCurrentVolume();
  effect->Update(kStep);
  music->Update(kStep);
  EXPECT_EQ(VoiceOf(effect)->m_fVolume, 0.0f);
  EXPECT_FLOAT_EQ(VoiceOf(music)->m_fVolume, current + (0.5f - current) * 0.2f);

  // A new effect is retired without a sound while effects are off.
  const TSmartPtr<CSoundSource> silent(m_pManager->Play(Node("back"), 1.0f, 0.0f));
  Step();
  EXPECT_EQ(silent->GetOwnerList(), nullptr);
  EXPECT_EQ(VoiceOf(silent.Get())->m_iPlays, 0);
}

TEST_F(SoundManagerTest, NoNewSoundStartsAbove23BusyChannels) {
  Device().m_uOtherBusy = 24;
  CSoundSource* waiting = m_pManager->Play(Node("click"), 1.0f, 0.0f);
  Step(3);
  EXPECT_EQ(VoiceOf(waiting)->m_iPlays, 0);
  EXPECT_TRUE(m_pManager->GetActiveList().Contains(waiting));
  Device().m_uOtherBusy = 23;
  Step();
  EXPECT_EQ(VoiceOf(waiting)->m_eState, EState::Playing);
}

TEST_F(SoundManagerTest, FinishedSoundsRetireAndLeave) {
  CSoundSource* click = m_pManager->Play(Node("click"), 1.0f, 0.0f);
  Step();
  ASSERT_EQ(VoiceOf(click)->m_eState, EState::Playing);
  const TSmartPtr<CSoundSource> watch(click);
  CRecordingAudioDevice::Finish(click);
  Step();
  EXPECT_EQ(click->GetOwnerList(), nullptr);  // retired and stopped: dropped at once
  EXPECT_EQ(watch->m_uiRefCnt, 1u);

  // A sample still cooling down does not sound; its source is retired.
  CSoundSource* first = m_pManager->Play(Node("alarm"), 1.0f, 0.0f);
  Step();
  CSoundSource* second = m_pManager->Play(Node("alarm"), 1.0f, 0.0f);
  Step();
  EXPECT_EQ(VoiceOf(first)->m_iPlays, 1);
  EXPECT_EQ(VoiceOf(second)->m_iPlays, 0);
  EXPECT_TRUE(second->IsStarted());
  const TSmartPtr<CSoundSource> held(second);
  Step();
  EXPECT_FALSE(m_pManager->GetActiveList().Contains(second));
}

TEST_F(SoundManagerTest, StopRetiresTheNewestSourceOfTheNodeOrItsChildren) {
  CSoundSource* older = m_pManager->Play(Node("pair.first"), 1.0f, 0.0f);
  CSoundSource* newer = m_pManager->Play(Node("pair.second"), 1.0f, 0.0f);
  CSoundSource* other = m_pManager->Play(Node("tone"), 1.0f, 0.0f);
  const TSmartPtr<CSoundSource> holds[] = {older, newer, other};
  m_pManager->Stop(Node("pair"));
  EXPECT_TRUE(m_pManager->GetRetiringList().Contains(newer));
  EXPECT_TRUE(m_pManager->GetActiveList().Contains(older));
  m_pManager->Stop(Node("pair"));
  EXPECT_TRUE(m_pManager->GetRetiringList().Contains(older));
  m_pManager->Stop(Node("back"));  // nothing plays it
  EXPECT_TRUE(m_pManager->GetActiveList().Contains(other));
  m_pManager->StopAll();
  EXPECT_TRUE(m_pManager->GetActiveList().IsEmpty());
  EXPECT_EQ(m_pManager->GetRetiringList().GetCount(), 3);
}

// --- Positioned sources ------------------------------------------------------------------------

TEST_F(SoundManagerTest, PositionedSoundsFallOffAndPanFromTheListener) {
  // The listener faces along -x from (5, 0, 5): its right axis is +z.
  Matrix43 listener{};
  listener.rows[0] = {0.0f, 0.0f, 1.0f};
  listener.rows[1] = {0.0f, 1.0f, 0.0f};
  listener.rows[2] = {-1.0f, 0.0f, 0.0f};
  listener.rows[3] = {5.0f, 0.0f, 5.0f};
  m_pManager->SetListener(listener, 123.0f);
  EXPECT_EQ(m_pManager->GetListener(), listener);

  struct Case {
    Vec3 offset;  // from the listener; range 10
    float gain;
    float pan;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, 0.8f, 0.0f},    {{0.0f, 5.0f, 0.0f}, 0.6f, 0.0f},  // half the range: d2 = r2 / 4
      {{0.0f, 0.0f, 3.0f}, 0.728f, -1.0f},                                    // along the right axis
      {{0.0f, 0.0f, -3.0f}, 0.728f, 1.0f}, {{0.0f, 0.0f, 1.5f}, 0.782f, 0.0f},
  };
  for (const Case& c : cases) {
    const Vec3 at = listener.rows[3] + c.offset;
    CSoundSource* source = m_pManager->PlayAt(Node("thud"), &at, 1.0f, 1.0f, 0.0f);
    ASSERT_NE(source, nullptr);
    Step();
    SCOPED_TRACE(c.gain);
    EXPECT_NEAR(VoiceOf(source)->m_fVolume, c.gain, 1e-5f);
    EXPECT_FLOAT_EQ(VoiceOf(source)->m_fPan, c.pan);
    EXPECT_FLOAT_EQ(source->GetRange(), 10.0f);
  }

  // Out of range: silent, the last pan kept, then stopped and retired.
  const Vec3 right = listener.rows[3] + Vec3{0.0f, 0.0f, 3.0f};
  CSoundSource* moving = m_pManager->PlayAt(Node("thud"), &right, 0.5f, 1.0f, 0.0f);
  Step();
  EXPECT_NEAR(VoiceOf(moving)->m_fVolume, 0.75f * 0.8f * 0.91f, 1e-5f);  // 1 - (1 - 0.5)^2 = 0.75
  Matrix43 away = moving->AsPositioned()->GetTransform();
  away.rows[3] = listener.rows[3] + Vec3{0.0f, 10.01f, 0.0f};
  moving->AsPositioned()->SetTransform(away, kStep);
  Step();
  EXPECT_EQ(VoiceOf(moving)->m_fVolume, 0.0f);
  EXPECT_FLOAT_EQ(VoiceOf(moving)->m_fPan, -1.0f);
  EXPECT_EQ(VoiceOf(moving)->m_eState, EState::Stopped);
  const TSmartPtr<CSoundSource> held(moving);
  Step();
  EXPECT_FALSE(m_pManager->GetActiveList().Contains(moving));

  // A range scale widens the sample's range.
  CSoundSource* wide = m_pManager->PlayAt(Node("thud"), &right, 1.0f, 2.0f, 0.0f);
  EXPECT_FLOAT_EQ(wide->GetRange(), 20.0f);
}

// --- Pausing --------------------------------------------------------------------------------

TEST_F(SoundManagerTest, PausingForTheMenuDropsEffectsAndKeepsTheMusic) {
  m_pManager->SetMusic(Node("music.left"), Node("music.right"), true);
  Step(40);
  CSoundSource* music = m_pManager->GetCurrentMusic().m_spLeft.Get();
  CSoundSource* effect = m_pManager->Play(Node("fire"), 0.5f, 0.0f);
  Step();
  ASSERT_NEAR(effect->GetCurrentVolume(), 0.1f, 1e-6f);
  const TSmartPtr<CSoundSource> held(effect);

  m_pManager->PauseAll(false);
  Step();
  EXPECT_NEAR(effect->GetCurrentVolume(), 0.03f, 1e-6f);
  Step();
  EXPECT_EQ(effect->GetCurrentVolume(), 0.0f);
  EXPECT_EQ(VoiceOf(effect)->m_eState, EState::Stopped);
  Step();
  EXPECT_FALSE(m_pManager->GetActiveList().Contains(effect));
  EXPECT_EQ(VoiceOf(music)->m_eState, EState::Playing);
  EXPECT_GT(music->GetCurrentVolume(), 0.5f);

  // A new sound after the pause plays normally.
  CSoundSource* fresh = m_pManager->Play(Node("click"), 1.0f, 0.0f);
  Step();
  EXPECT_EQ(VoiceOf(fresh)->m_eState, EState::Playing);
  m_pManager->ResumeAll();
  EXPECT_FALSE(m_pManager->GetActiveList().Contains(effect));
}

TEST_F(SoundManagerTest, LeavingTheForegroundPausesTheMusicAndComingBackResumesIt) {
  m_pManager->SetMusic(Node("music.left"), Node("music.right"), true);
  Step(80);
  CSoundSource* music = m_pManager->GetCurrentMusic().m_spLeft.Get();
  ASSERT_EQ(VoiceOf(music)->m_eState, EState::Playing);

  m_pManager->SetDeviceActive(false);
  m_pManager->PauseAll(true);
  EXPECT_EQ(Device().m_iSuspends, 1);
  Step(20);
  EXPECT_EQ(music->GetCurrentVolume(), 0.0f);
  EXPECT_EQ(VoiceOf(music)->m_eState, EState::Paused);
  EXPECT_TRUE(m_pManager->GetActiveList().Contains(music));

  m_pManager->SetDeviceActive(true);
  m_pManager->ResumeAll();
  EXPECT_EQ(Device().m_iResumes, 1);
  Step();
  EXPECT_GT(music->GetCurrentVolume(), 0.0f);
  EXPECT_EQ(VoiceOf(music)->m_eState, EState::Playing);
  EXPECT_EQ(VoiceOf(music)->m_iPlays, 2);  // continued, not restarted
  EXPECT_FALSE(VoiceOf(music)->m_bLastRestart);
}

// --- Music --------------------------------------------------------------------------------------

TEST_F(SoundManagerTest, AMusicSwitchWaitsForTheFadeAndRampsAtOnePerSecond) {
  m_pManager->SetMusic(Node("music.left"), Node("music.right"), true);
  Step();
  const SMusicPair& current = m_pManager->GetCurrentMusic();
  ASSERT_TRUE(current.m_spLeft && current.m_spRight);
  CSoundSource* left = current.m_spLeft.Get();
  CSoundSource* right = current.m_spRight.Get();
  EXPECT_EQ(left->GetPan(), -1.0f);
  EXPECT_EQ(right->GetPan(), 1.0f);
  EXPECT_TRUE(left->IsMusic() && right->IsMusic());
  EXPECT_EQ(left->GetVolume(), 0.0f);
  for (int i = 1; i <= 30; ++i) {
    Step();
    ASSERT_NEAR(left->GetVolume(), i * kStep, 1e-5f) << i;
    ASSERT_EQ(right->GetVolume(), left->GetVolume());
  }
  Step(40);
  EXPECT_EQ(left->GetVolume(), 1.0f);
  // Music sources start without restart whatever the request asked.
  EXPECT_FALSE(VoiceOf(left)->m_bLastRestart);

  // The same left node with another right one: nothing changes.
  m_pManager->SetMusic(Node("music.left"), Node("tone"), true);
  Step();
  EXPECT_EQ(current.m_spLeft.Get(), left);

  // Another piece: the old one fades out over a second first.
  const TSmartPtr<CSoundSource> oldLeft(left);
  m_pManager->SetMusic(Node("tone"), Node("back"), false);
  Step(30);
  EXPECT_NEAR(left->GetVolume(), 0.5f, 1e-5f);
  EXPECT_EQ(current.m_Left, Node("music.left"));
  Step(30);
  EXPECT_NEAR(left->GetVolume(), 0.0f, 1e-5f);
  Step(2);
  EXPECT_EQ(current.m_Left, Node("tone"));
  EXPECT_NE(current.m_spLeft.Get(), left);
  EXPECT_FALSE(current.m_bFlag);
  EXPECT_FALSE(m_pManager->GetActiveList().Contains(left));
  // The old piece's samples are given back.
  EXPECT_EQ(Node("music.left").GetResource(), nullptr);
  Step(10);
  EXPECT_GT(current.m_spLeft->GetVolume(), 0.0f);
  EXPECT_NEAR(current.m_spLeft->GetVolume(), current.m_spRight->GetVolume(), 0.0f);
}

TEST_F(SoundManagerTest, MusicWithoutOneHalfStaysSilent) {
  m_pManager->SetMusic(Node("music2.left"), Node("music2.right"), true);
  Step(30);
  const SMusicPair& current = m_pManager->GetCurrentMusic();
  ASSERT_TRUE(current.m_spLeft);
  EXPECT_FALSE(current.m_spRight);
  EXPECT_EQ(current.m_spLeft->GetVolume(), 0.0f);
  EXPECT_NE(VoiceOf(current.m_spLeft.Get())->m_eState, EState::Playing);
}

TEST_F(SoundManagerTest, OtherAudioHoldsTheMusicAndStopMusicUnloadsItAsItStops) {
  m_pManager->SetMusic(Node("music.left"), Node("music.right"), true);
  Step(60);
  const SMusicPair& current = m_pManager->GetCurrentMusic();
  CSoundSource* left = current.m_spLeft.Get();
  const float before = left->GetVolume();

  Device().m_bOtherAudio = true;
  Step(3);
  EXPECT_TRUE(m_pManager->IsMusicHeld());
  EXPECT_TRUE(m_pManager->GetRetiringList().Contains(left));
  m_pManager->SetMusic(Node("tone"), Node("back"), true);
  Step(60);
  EXPECT_EQ(current.m_Left, Node("music.left"));  // a change waits too
  Device().m_bOtherAudio = false;
  m_pManager->SetMusic(Node("music.left"), Node("music.right"), true);
  Step();
  EXPECT_FALSE(m_pManager->IsMusicHeld());
  EXPECT_TRUE(m_pManager->GetActiveList().Contains(left));
  Step(5);
  EXPECT_GT(left->GetVolume(), 0.0f);
  EXPECT_LT(left->GetVolume(), before);

  // Stopped: it fades in the retiring list, and as each half stops the
  // samples under its node are given back.
  m_pManager->StopMusic();
  EXPECT_FALSE(current.m_spLeft);
  EXPECT_NE(Node("music.left").GetResource(), nullptr);
  Step(100);
  EXPECT_TRUE(m_pManager->GetRetiringList().IsEmpty());
  EXPECT_EQ(Node("music.left").GetResource(), nullptr);
  EXPECT_EQ(Node("music.right").GetResource(), nullptr);
}

// --- Lists ----------------------------------------------------------------------------------------

TEST_F(SoundManagerTest, ListsMoveSourcesAndLeaveNothingBehind) {
  // Sources in both lists, some also held outside; the manager and the lists
  // go with every source, voice and link (LeakSanitizer checks the rest).
  std::vector<CSoundSource*> played;
  for (const char* name : {"click", "back", "tone", "fire", "pickup"}) {
    played.push_back(m_pManager->Play(Node(name), 1.0f, 0.0f));
  }
  const CSoundSourceList& active = m_pManager->GetActiveList();
  EXPECT_EQ(active.GetCount(), 5);
  EXPECT_EQ(active.GetFirst(), played[0]);
  EXPECT_EQ(active.GetLast(), played[4]);
  m_pManager->Retire(played[2]);
  EXPECT_EQ(played[1]->GetNext(), played[3]);
  EXPECT_EQ(played[3]->GetPrevious(), played[1]);
  EXPECT_EQ(active.GetCount(), 4);
  // A retiring source comes back as the newest active one, not started.
  played[2]->RequestStart(false);
  EXPECT_EQ(active.GetLast(), played[2]);
  EXPECT_TRUE(m_pManager->GetRetiringList().IsEmpty());
  m_pManager->Retire(played[0]);
  m_pManager->Retire(played[4]);

  TSmartPtr<CSoundSource> kept(played[3]);
  TSmartPtr<CSoundSource> loose = m_pManager->CreateSource(Node("click"));
  m_pManager->SetMusic(Node("music.left"), Node("music.right"), true);
  Step();
  delete m_pManager;
  m_pManager = nullptr;
  EXPECT_EQ(kept->m_uiRefCnt, 1u);
  EXPECT_EQ(kept->GetOwnerList(), nullptr);
  EXPECT_EQ(kept->GetPrevious(), nullptr);
  kept.Reset();
  loose.Reset();
  EXPECT_TRUE(Device().m_Voices.empty());
}

}  // namespace
}  // namespace vost::test

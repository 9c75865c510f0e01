// Sound handles driven frame by frame, and sources that follow scene-graph
// objects: held sounds with their hold time and end sound, set-ups repeated,
// positions, one-shot sounds.

#include "SoundTestSupport.h"
#include "scenegraph/SGSpatial.h"
#include "sound/SoundHandle.h"
#include "sound/SoundSource3D.h"

#include <bit>

namespace vost::test {
namespace {

using EState = CRecordedVoice::EState;

class SoundHandleTest : public SoundTest {
 protected:
  void TearDown() override {
    m_Handle.Reset();
    SoundTest::TearDown();
  }

  /// One frame: the handle, then the manager.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      m_Handle.Update(kStep);
      Step();
    }
  }
  /// Live voices playing the sample of `path`.
  int VoicesOf(const char* path) {
    int count = 0;
    for (CRecordedVoice* voice : Device().m_Voices) count += voice->GetSample() == SampleAt(path) ? 1 : 0;
    return count;
  }

  CSoundHandle m_Handle;
};

TEST_F(SoundHandleTest, AHeldSoundLastsItsHoldTimeAndEndsOnce) {
  m_Handle.PlayAttached(Node("fire"), nullptr, false, Node("click"), 0.1f);
  const TSmartPtr<CSoundSource> source(m_Handle.GetSource());
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetOwnerList(), nullptr);  // waits for the first Play
  m_Handle.Play(-1.0f, 0.0f, 1.0f);

  // 0.1f lies 3.7e-9 above six steps of 1/60 in f32: the seventh update still
  // holds the sound.
  for (int frame = 1; frame <= 7; ++frame) {
    Frame();
    ASSERT_TRUE(m_pManager->GetActiveList().Contains(source.Get())) << frame;
    ASSERT_FALSE(m_Handle.IsReleased()) << frame;
  }
  EXPECT_EQ(VoiceOf(source.Get())->m_eState, EState::Playing);
  EXPECT_EQ(VoicesOf("click"), 0);
  Frame();
  EXPECT_TRUE(m_Handle.IsReleased());
  EXPECT_FALSE(m_pManager->GetActiveList().Contains(source.Get()));
  EXPECT_EQ(VoicesOf("click"), 1);
  Frame(40);
  EXPECT_EQ(VoicesOf("click"), 1);
  EXPECT_EQ(source->GetOwnerList(), nullptr);  // faded out and dropped

  // Played again later: the same source comes back, and ends with its end
  // sound again.
  m_Handle.Play(-1.0f, 0.0f, 0.7f);
  Frame();
  EXPECT_TRUE(m_pManager->GetActiveList().Contains(source.Get()));
  EXPECT_FLOAT_EQ(source->GetVolume(), 0.7f);
  EXPECT_EQ(m_Handle.GetSource(), source.Get());
  Frame(10);
  EXPECT_EQ(VoicesOf("click"), 2);
}

TEST_F(SoundHandleTest, TheLongerHoldWins) {
  m_Handle.PlayAttached(Node("fire"), nullptr, false, CDBNodePtr(), 0.1f);
  m_Handle.Play(2.0f, 0.0f, 1.0f);
  m_Handle.Play(-1.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(m_Handle.GetTimeLeft(), 2.0f);
  Frame(60);
  EXPECT_TRUE(m_pManager->GetActiveList().Contains(m_Handle.GetSource()));
}

TEST_F(SoundHandleTest, StopEndsWithoutTheEndSound) {
  m_Handle.PlayAttached(Node("fire"), nullptr, false, Node("click"), 0.1f);
  m_Handle.Play(-1.0f, 0.0f, 1.0f);
  Frame(3);
  const TSmartPtr<CSoundSource> source(m_Handle.GetSource());
  m_Handle.Stop();
  EXPECT_TRUE(m_pManager->GetRetiringList().Contains(source.Get()));
  EXPECT_EQ(m_Handle.GetSource(), nullptr);
  m_Handle.Play(-1.0f, 0.0f, 1.0f);
  Frame(20);
  EXPECT_EQ(VoicesOf("click"), 0);
  EXPECT_TRUE(m_pManager->GetActiveList().IsEmpty());
}

TEST_F(SoundHandleTest, SettingUpTheSameSoundAgainRestartsOnlyWhatDoesNotLoop) {
  m_Handle.PlayAttached(Node("fire"), nullptr, false, CDBNodePtr(), 0.1f);
  m_Handle.Play(1.0f, 0.0f, 1.0f);
  Frame(2);
  CSoundSource* loop = m_Handle.GetSource();
  ASSERT_EQ(VoiceOf(loop)->m_iPlays, 1);
  m_Handle.PlayAttached(Node("fire"), nullptr, false, CDBNodePtr(), 0.1f);
  EXPECT_EQ(m_Handle.GetSource(), loop);
  EXPECT_EQ(VoiceOf(loop)->m_eState, EState::Playing);
  Frame(2);
  EXPECT_EQ(VoiceOf(loop)->m_iPlays, 1);

  m_Handle.PlayAttached(Node("tone"), nullptr, false, CDBNodePtr(), 0.1f);
  CSoundSource* once = m_Handle.GetSource();
  ASSERT_NE(once, loop);
  m_Handle.Play(1.0f, 0.0f, 1.0f);
  Frame(2);
  ASSERT_EQ(VoiceOf(once)->m_iPlays, 1);
  m_Handle.PlayAttached(Node("tone"), nullptr, false, CDBNodePtr(), 0.1f);
  EXPECT_EQ(m_Handle.GetSource(), once);
  EXPECT_EQ(VoiceOf(once)->m_eState, EState::Stopped);
  Frame();
  EXPECT_EQ(VoiceOf(once)->m_iPlays, 2);
}

TEST_F(SoundHandleTest, APositionedHandleMovesItsSource) {
  const Vec3 start{1.0f, 0.0f, 0.0f};
  m_Handle.Play3D(Node("thud"), &start, false, CDBNodePtr(), 0.1f);
  CSoundSource3D* source = m_Handle.GetSource()->AsPositioned();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetPosition(), start);
  for (float x : {2.0f, 3.0f}) {
    const Vec3 at{x, 1.0f, 0.0f};
    m_Handle.PlayAt(&at, -1.0f, 0.0f, 1.0f);
    Frame();
    EXPECT_EQ(source->GetPosition(), at);
  }

  // A handle set up without a position ignores one.
  CSoundHandle plain;
  plain.PlayAttached(Node("fire"), nullptr, false, CDBNodePtr(), 0.1f);
  const Vec3 elsewhere{9.0f, 9.0f, 9.0f};
  plain.PlayAt(&elsewhere, -1.0f, 0.0f, 1.0f);
  EXPECT_EQ(plain.GetSource()->AsPositioned(), nullptr);
  EXPECT_FLOAT_EQ(plain.GetTimeLeft(), 0.1f);
  plain.Reset();
}

TEST_F(SoundHandleTest, OneShotsFireIndependentSoundsThatFollowTheObject) {
  TSmartPtr<CSGSpatial> object(new CSGSpatial());
  object->m_Spatial.m_World.m_Transform.rows[3] = {4.0f, 5.0f, 6.0f};
  m_Handle.PlayAttached(Node("click"), object.Get(), true, CDBNodePtr(), 0.1f);
  EXPECT_EQ(m_Handle.GetSource(), nullptr);
  m_Handle.Play(-1.0f, 0.0f, 1.0f);
  m_Handle.Play(-1.0f, 0.0f, 1.0f);
  EXPECT_EQ(m_pManager->GetActiveList().GetCount(), 2);
  CSoundSource3D* follower = m_pManager->GetActiveList().GetLast()->AsPositioned();
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->GetPosition(), (Vec3{4.0f, 5.0f, 6.0f}));
  m_Handle.Update(kStep);  // a one-shot handle holds nothing to update
  EXPECT_EQ(m_pManager->GetActiveList().GetCount(), 2);

  // Once the object is gone a one-shot plays where the listener hears it flat.
  object.Reset();
  m_Handle.Play(-1.0f, 0.0f, 1.0f);
  EXPECT_EQ(m_pManager->GetActiveList().GetLast()->AsPositioned(), nullptr);
}

TEST_F(SoundHandleTest, AnAttachedSourceFollowsItsObjectUntilItGoes) {
  TSmartPtr<CSGSpatial> object(new CSGSpatial());
  object->m_Spatial.m_World.m_Transform.rows[3] = {1.0f, 2.0f, 3.0f};
  CSoundSource* source = m_pManager->PlayAttached(Node("fire"), object.Get(), 1.0f, 1.0f, 0.0f);
  ASSERT_NE(source, nullptr);
  CSoundSource3D* positioned = source->AsPositioned();
  EXPECT_EQ(positioned->GetPosition(), (Vec3{1.0f, 2.0f, 3.0f}));  // from the start
  object->m_Spatial.m_World.m_Transform.rows[3] = {7.0f, 0.0f, 0.0f};
  Step();
  EXPECT_EQ(positioned->GetPosition(), (Vec3{7.0f, 0.0f, 0.0f}));
  // Along the listener's right axis, 7 units out: panned fully.
  EXPECT_FLOAT_EQ(VoiceOf(source)->m_fPan, -1.0f);
  object.Reset();
  Step();
  EXPECT_EQ(positioned->GetPosition(), (Vec3{7.0f, 0.0f, 0.0f}));
}

TEST_F(SoundHandleTest, AReleasedSourceIsRetiredOnceAndAnIdleHandleChangesNothing) {
  // A released handle retires its source once; the updates after it leave
  // the source alone, which is only right while the source stays out of the
  // manager's active list. A handle that calls itself idle may be left
  // unticked, which is only right when its update changes nothing. Seeded
  // rounds of plays, set-ups of the same and other sounds (looping and not,
  // plain and positioned), stops and resets, each followed by frames, check
  // both after every update.
  u32 seed = 0x5EEDu;
  auto next = [&seed](u32 range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  const char* const sounds[] = {"fire", "tone", "thud"};
  int released = 0;
  int idles = 0;
  for (int round = 0; round < 600; ++round) {
    const char* sound = sounds[next(3)];
    const Vec3 at{static_cast<float>(next(5)), 0.0f, 1.0f};
    switch (next(7)) {
      case 0:
        m_Handle.PlayAttached(Node(sound), nullptr, false, Node("click"), 0.1f);
        break;
      case 1:
        m_Handle.Play3D(Node(sound), &at, false, CDBNodePtr(), 0.05f);
        break;
      case 2:
        m_Handle.Stop();
        break;
      case 3:
        m_Handle.Reset();
        break;
      default:
        m_Handle.PlayAt(&at, next(2) ? -1.0f : 0.02f * static_cast<float>(next(10)), 0.0f, 1.0f);
        break;
    }
    for (u32 frame = next(12); frame > 0; --frame) {
      // An idle handle's update changes nothing of the handle or the lists.
      const bool idle = m_Handle.IsIdle();
      const float left = m_Handle.GetTimeLeft();
      const i32 active = m_pManager->GetActiveList().GetCount();
      const i32 retiring = m_pManager->GetRetiringList().GetCount();
      m_Handle.Update(kStep);
      CSoundSource* source = m_Handle.GetSource();
      if (source && m_Handle.IsReleased()) {
        ++released;
        ASSERT_FALSE(m_pManager->GetActiveList().Contains(source)) << round;
      }
      if (idle) {
        ++idles;
        ASSERT_TRUE(m_Handle.IsIdle()) << round;
        ASSERT_EQ(std::bit_cast<u32>(m_Handle.GetTimeLeft()), std::bit_cast<u32>(left)) << round;
        ASSERT_EQ(m_pManager->GetActiveList().GetCount(), active) << round;
        ASSERT_EQ(m_pManager->GetRetiringList().GetCount(), retiring) << round;
      }
      Step();
    }
  }
  EXPECT_GT(released, 1000);
  EXPECT_GT(idles, 1000);
}

}  // namespace
}  // namespace vost::test

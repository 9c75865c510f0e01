// CSGAnimClip: advancing through the end modes, SetFrame, events and their
// window, listeners, and the frame kept in range on reading.

#include "AnimTestSupport.h"
#include "SGTestSupport.h"
#include "scenegraph/SGAnimation.h"

#include <climits>

namespace vost {
namespace {

using test::CBytes;
using test::CCountingListener;

/// An animation node over a spatial "bone" at (10, 0, 0).
struct SRig {
  SRig() {
    node = new CSGAnimation();
    bone = test::MakeSpatial("bone", {10, 0, 0});
    node->AddChild(bone.Get());
  }
  /// A playing clip of `data`, bound to the node.
  CSGAnimClip* Add(TSmartPtr<CAnimationData> data, u32 mode = ANIMCLIP_LOOP, u32 flags = 0) {
    CSGAnimClip* clip = new CSGAnimClip();
    clip->m_spData = data;
    clip->m_uMode = mode;
    clip->m_uFlags = flags;
    clip->m_wpOwner = node.Get();
    clip->Bind(node.Get());
    clip->Rewind();
    clip->SetState(ANIMCLIP_PLAYING);
    node->m_apClips.Append(clip);
    return clip;
  }

  TSmartPtr<CSGAnimation> node;
  TSmartPtr<CSGSpatial> bone;
};

TEST(SGAnimClip, AdvanceThroughTheEndModes) {
  struct SCase {
    const char* name;
    u32 mode, flags;
    float seconds;
    u32 state;
    i32 frame;
    float fraction;
    bool reversed;
    int finished;
    float looped;  // the tracker's carried correction: -4 per forward wrap
  };
  const SCase cases[] = {
      {"loop", ANIMCLIP_LOOP, 0, 0.45f, ANIMCLIP_PLAYING, 0, 0.5f, false, 0, -4},
      {"once", ANIMCLIP_ONCE, 0, 0.4f, ANIMCLIP_FINISHED, 0, 0, false, 1, 0},
      {"other modes end like once", 7, 0, 0.4f, ANIMCLIP_FINISHED, 0, 0, false, 1, 0},
      {"hold", ANIMCLIP_HOLD, 0, 0.4f, ANIMCLIP_HELD, 3, 0.999f, false, 1, 0},
      // An end in the middle of a long step drops the remaining keys.
      {"once, long step", ANIMCLIP_ONCE, 0, 0.95f, ANIMCLIP_FINISHED, 0, 0, false, 1, 0},
      {"loop, two wraps", ANIMCLIP_LOOP, 0, 0.85f, ANIMCLIP_PLAYING, 0, 0.5f, false, 0, -8},
      {"ping-pong forward", ANIMCLIP_PINGPONG, 0, 0.55f, ANIMCLIP_PLAYING, 3, 0.5f, true, 0, 0},
      {"ping-pong reversed", ANIMCLIP_PINGPONG, ANIMCLIP_REVERSE, 0.45f, ANIMCLIP_PLAYING, 0, 0.5f, false, 0, 0},
      {"reversed hold", ANIMCLIP_HOLD, ANIMCLIP_REVERSE, 0.4f, ANIMCLIP_HELD, 1, 0.999f, true, 1, 0},
      {"reversed once", ANIMCLIP_ONCE, ANIMCLIP_REVERSE, 0.4f, ANIMCLIP_FINISHED, 4, 0, true, 1, 0},
      // Loop data outside Loop mode leaves its last key out: 4 keys.
      {"loop data, once", ANIMCLIP_ONCE, ANIMCLIP_LOOPDATA, 0.3f, ANIMCLIP_FINISHED, 0, 0, false, 1, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SRig rig;
    CSGAnimClip* clip = rig.Add(test::FiveKeys(), c.mode, c.flags);
    TSmartPtr<CCountingListener> listener(new CCountingListener());
    clip->SetListener(listener.Get());
    ASSERT_EQ(rig.node->AddMotionTracker("bone", false), 0);
    clip->Advance(c.seconds);
    EXPECT_EQ(clip->GetState(), c.state);
    EXPECT_EQ(clip->m_iFrame, c.frame);
    EXPECT_NEAR(clip->m_fFraction, c.fraction, 1e-4f);
    EXPECT_EQ(clip->IsReversed(), c.reversed);
    EXPECT_EQ(listener->m_iFinished, c.finished);
    EXPECT_FLOAT_EQ(rig.node->m_aTrackers[0]->m_aEntries[0].m_vLast.x, c.looped);
  }
}

TEST(SGAnimClip, NothingAdvancesWithoutRateKeysOrPlay) {
  SRig rig;
  CSGAnimClip* inert = rig.Add(test::MakeData(5, 0.0f));
  CSGAnimClip* oneKey = rig.Add(test::MakeData(1));
  CSGAnimClip* empty = rig.Add(test::MakeData(0));
  CSGAnimClip* held = rig.Add(test::FiveKeys());
  held->SetState(ANIMCLIP_HELD);
  for (CSGAnimClip* clip : {inert, oneKey, empty, held}) {
    clip->Advance(1.0f);
    EXPECT_EQ(clip->GetTime(), 0.0f);
  }
}

TEST(SGAnimClip, APassOfOneKeyEndsOnceOrHeldAndStaysWhenItWouldTurn) {
  // Two keys of loop data outside Loop mode make a pass of one key: a Once
  // or Hold pass ends at its first step, inside the keys. A ping-pong pass
  // stays where it is (turning at both ends at once would carry it a key
  // further out at every step, to frame 10 within the second).
  struct SCase {
    u32 mode, flags, state;
    int finished;
  };
  const SCase cases[] = {
      {ANIMCLIP_ONCE, 0, ANIMCLIP_FINISHED, 1},    {ANIMCLIP_ONCE, ANIMCLIP_REVERSE, ANIMCLIP_FINISHED, 1},
      {ANIMCLIP_HOLD, 0, ANIMCLIP_HELD, 1},        {ANIMCLIP_HOLD, ANIMCLIP_REVERSE, ANIMCLIP_HELD, 1},
      {ANIMCLIP_PINGPONG, 0, ANIMCLIP_PLAYING, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flags " << c.flags);
    SRig rig;
    CSGAnimClip* clip = rig.Add(test::MakeData(2), c.mode, c.flags | ANIMCLIP_LOOPDATA);
    TSmartPtr<CCountingListener> listener(new CCountingListener());
    clip->SetListener(listener.Get());
    ASSERT_EQ(clip->GetFrameCount(), 1u);
    clip->Advance(1.0f);
    EXPECT_EQ(clip->GetState(), c.state);
    EXPECT_EQ(clip->m_iFrame, 0);
    EXPECT_EQ(listener->m_iFinished, c.finished);
  }
}

TEST(SGAnimClip, SetFrameClampsIntoTheKeys) {
  SRig rig;
  CSGAnimClip* clip = rig.Add(test::FiveKeys());
  clip->SetFrame(2.5f);
  EXPECT_EQ(clip->m_iFrame, 2);
  EXPECT_FLOAT_EQ(clip->m_fFraction, 0.5f);
  clip->SetFrame(10.0f);
  EXPECT_EQ(clip->m_iFrame, 3);
  EXPECT_FLOAT_EQ(clip->m_fFraction, 3.9999f - 3.0f);
  clip->SetFrame(-2.0f);
  EXPECT_EQ(clip->GetTime(), 0.0f);

  CSGAnimClip* one = rig.Add(test::MakeData(1));
  one->m_fFraction = 0.25f;
  one->SetFrame(0.5f);
  EXPECT_EQ(one->GetTime(), 0.25f);
}

TEST(SGAnimClip, EventsFireStrictlyAfterTheirTimeInInsertionOrder) {
  SRig rig;
  CSGAnimClip* clip = rig.Add(test::FiveKeys());
  TSmartPtr<CCountingListener> listener(new CCountingListener());
  clip->SetListener(listener.Get());
  clip->AddEvent("late", nullptr, 3.5f);
  clip->AddEvent("a", nullptr, 1.0f);
  clip->AddEvent("b", nullptr, 1.0f);

  // The step reaches time 1 exactly: not yet.
  clip->FireEvents(0.1f);
  EXPECT_TRUE(listener->m_aEvents.empty());
  clip->Advance(0.1f);
  clip->FireEvents(0.1f);
  EXPECT_EQ(listener->m_aEvents, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(clip->m_apEvents[0]->m_iFireCount, 1);

  // A time scale of 2 doubles the advance, not the window: from 2 the window
  // ends at 3, short of 3.5.
  clip->m_fTimeScale = 2.0f;
  clip->Advance(0.05f);
  EXPECT_EQ(clip->m_iFrame, 2);
  clip->FireEvents(0.1f);
  EXPECT_EQ(listener->m_aEvents.size(), 2u);
  clip->FireEvents(0.2f);
  EXPECT_EQ(listener->m_aEvents.back(), "late");
}

TEST(SGAnimClip, ReversedEventsFireFromTheEnd) {
  SRig rig;
  CSGAnimClip* clip = rig.Add(test::FiveKeys(), ANIMCLIP_LOOP, ANIMCLIP_REVERSE);
  TSmartPtr<CCountingListener> listener(new CCountingListener());
  clip->SetListener(listener.Get());
  clip->AddEvent("one", nullptr, 1.0f);
  clip->AddEvent("three", nullptr, 3.0f);
  ASSERT_EQ(clip->m_iFrame, 4);
  clip->FireEvents(0.15f);  // window down to 2.5
  EXPECT_EQ(listener->m_aEvents, (std::vector<std::string>{"three"}));
}

struct SHeard {
  void OnEvent(const SAnimEvent& event, CContext* extra) {
    names.push_back(event.m_strName.GetCStr());
    sawExtra = sawExtra || extra;
  }
  std::vector<std::string> names;
  bool sawExtra = false;
};

TEST(SGAnimClip, ProcessWideListenersHearEveryEvent) {
  SHeard heard;
  CAnimEventListener listener;
  ASSERT_TRUE(listener.Bind(&heard, &SHeard::OnEvent));
  CAnimEventListener unbound;
  CSGAnimation::ms_aEventListeners.Append(&unbound);
  CSGAnimation::ms_aEventListeners.Append(&listener);
  SRig rig;
  CSGAnimClip* clip = rig.Add(test::FiveKeys());
  clip->AddEvent("step", nullptr, 0.0f);
  clip->FireEvents(0.01f);
  CSGAnimation::ms_aEventListeners.Clear();
  EXPECT_EQ(heard.names, (std::vector<std::string>{"step"}));
  EXPECT_FALSE(heard.sawExtra);
}

TEST(SGAnimClip, AGoneListenerIsNotCalled) {
  SRig rig;
  CSGAnimClip* clip = rig.Add(test::FiveKeys(), ANIMCLIP_ONCE);
  {
    TSmartPtr<CCountingListener> listener(new CCountingListener());
    clip->SetListener(listener.Get());
    EXPECT_EQ(clip->GetListener(), listener.Get());
  }
  EXPECT_EQ(clip->GetListener(), nullptr);
  clip->Advance(1.0f);
  EXPECT_EQ(clip->GetState(), ANIMCLIP_FINISHED);
}

}  // namespace
}  // namespace vost

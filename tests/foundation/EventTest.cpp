/*
 * Exercises the links between event sources and listeners, above all changes made while a firing
 * is under way. SScene connects probes A to D to one source; each probe logs its letter when
 * called and then runs a one-time action, so the log string shows who was called and in what
 * order. The later tests bind member functions, check that callbacks are released, and follow
 * text, lines and state through the two device classes.
 */
#include "foundation/Event.h"
#include "foundation/EventReceiver.h"
#include "foundation/MusicDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace vost;

namespace {

struct SPing {
  int m_iValue;
};

// Declared ahead because the callback points to its probe, while the probe's constructor creates
// the callback.
class CProbe;

// Calls its probe and then touches itself, so a callback freed during its own
// call shows up under the address sanitizer.
class CProbeCallback final : public TEventCallback<SPing> {
 public:
  explicit CProbeCallback(CProbe* probe) : m_pProbe(probe) {}
  void Invoke(const SPing& event, CContext* extra) override;
  int m_iCalls = 0;

 private:
  CProbe* m_pProbe;
};

// A subscriber: writes its letter to the shared log when called, then runs its
// action once (the action may destroy the probe, its source or anything else).
class CProbe {
 public:
  CProbe(char letter, std::string* log) : m_cLetter(letter), m_pLog(log) {
    // The new callback is handed to the listener; the probe keeps no pointer to it and does not
    // delete it.
    m_Listener.SetCallback(new CProbeCallback(this));
  }
  void OnPing(const SPing&, CContext*) {
    m_pLog->push_back(m_cLetter);
    // The action is moved to a local first because it may destroy this probe, and its member with
    // it. Clearing the member before the call also makes it run once: when B fires again from its
    // action, the nested call finds none and does not recurse.
    std::function<void()> action = std::move(m_Action);
    m_Action = nullptr;
    if (action) action();  // `this` may be gone afterwards
  }

  char m_cLetter;
  std::string* m_pLog;
  std::function<void()> m_Action;
  TEventListener<SPing> m_Listener;
};

void CProbeCallback::Invoke(const SPing& event, CContext* extra) {
  m_pProbe->OnPing(event, extra);
  // The probe and its listener may be gone by now. This write lands in the callback itself, which
  // therefore has to stay alive until its call returns.
  ++m_iCalls;
}

// Probes A to E; A to D connected to the source in order, E not connected.
struct SScene {
  SScene() : m_pSource(new TEventHandler<SPing>) {
    for (int i = 0; i < 5; ++i) {
      m_aProbes[i] = std::make_unique<CProbe>(static_cast<char>('A' + i), &m_sLog);
      // E is created but left out, so that a test can connect it during a firing. The connection
      // order is the calling order.
      if (i < 4) m_pSource->Connect(m_aProbes[i]->m_Listener);
    }
  }
  CProbe& P(char letter) { return *m_aProbes[letter - 'A']; }
  void Kill(char letter) { m_aProbes[letter - 'A'].reset(); }
  // Clears the log, then returns a copy. The log belongs to the scene, so it can still be read
  // when an action has destroyed the source.
  std::string Fire() {
    m_sLog.clear();
    m_pSource->Fire(SPing{1}, nullptr);
    return m_sLog;
  }

  std::string m_sLog;
  std::unique_ptr<TEventHandler<SPing>> m_pSource;
  std::unique_ptr<CProbe> m_aProbes[5];
};

}  // namespace

TEST(Event, ChangesMadeByHandlersDuringAFiring) {
  // The expected strings fix the rules: a listener not yet reached is skipped if it goes away, one
  // newly connected is still called, and one that was already called is not called again after
  // reconnecting. "ABABCDCD" is A and B, then the nested firing's ABCD, then C and D of the outer
  // one.
  struct Case {
    const char* name;
    std::function<void(SScene&)> actionOfB;
    const char* expected;
  } cases[] = {
      {"nothing", [](SScene&) {}, "ABCD"},
      {"B disconnects itself", [](SScene& s) { s.m_pSource->Disconnect(s.P('B').m_Listener); }, "ABCD"},
      {"B destroys itself", [](SScene& s) { s.Kill('B'); }, "ABCD"},
      {"B destroys A, before it", [](SScene& s) { s.Kill('A'); }, "ABCD"},
      {"B destroys C, after it", [](SScene& s) { s.Kill('C'); }, "ABD"},
      {"B disconnects A and D",
       [](SScene& s) {
         s.m_pSource->Disconnect(s.P('A').m_Listener);
         s.P('D').m_Listener.DisconnectAll();
       },
       "ABC"},
      {"B connects E", [](SScene& s) { s.m_pSource->Connect(s.P('E').m_Listener); }, "ABCDE"},
      {"B reconnects itself",
       [](SScene& s) {
         s.m_pSource->Disconnect(s.P('B').m_Listener);
         s.m_pSource->Connect(s.P('B').m_Listener);
       },
       "ABCD"},
      {"B reconnects A",
       [](SScene& s) {
         s.m_pSource->Disconnect(s.P('A').m_Listener);
         s.m_pSource->Connect(s.P('A').m_Listener);
       },
       "ABCD"},
      {"B unbinds itself", [](SScene& s) { s.P('B').m_Listener.Unbind(); }, "ABCD"},
      {"B destroys the source", [](SScene& s) { s.m_pSource.reset(); }, "AB"},
      {"B fires again", [](SScene& s) { s.m_pSource->Fire(SPing{2}, nullptr); }, "ABABCDCD"},
      {"B fires again, then reconnects itself",
       [](SScene& s) {
         s.m_pSource->Fire(SPing{2}, nullptr);
         s.m_pSource->Disconnect(s.P('B').m_Listener);
         s.m_pSource->Connect(s.P('B').m_Listener);
       },
       "ABABCDCD"},
      {"B fires again, C destroys the source inside",
       [](SScene& s) {
         // C gets its action before the nested firing, so it runs there. With the source gone,
         // neither the nested nor the outer firing goes on to another listener.
         s.P('C').m_Action = [&s] { s.m_pSource.reset(); };
         s.m_pSource->Fire(SPing{2}, nullptr);
       },
       "ABABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SScene scene;
    // Only B acts, so A has already been called at that moment while C and D are still to come.
    scene.P('B').m_Action = [&scene, &c] { c.actionOfB(scene); };
    EXPECT_EQ(scene.Fire(), c.expected);
  }
}

TEST(Event, UnlinkingFromEitherSide) {
  struct Case {
    const char* name;
    std::function<void(SScene&)> change;
    const char* expected;
    // Counts links, not calls: an unbound listener is skipped by the firing but still counted, and
    // connecting the same listener twice adds no second link.
    u32 listenersLeft;
  } cases[] = {
      {"listener destroyed", [](SScene& s) { s.Kill('B'); }, "ACD", 3},
      {"listener disconnects from all", [](SScene& s) { s.P('C').m_Listener.DisconnectAll(); }, "ABD", 3},
      {"source disconnects one", [](SScene& s) { EXPECT_TRUE(s.m_pSource->Disconnect(s.P('A').m_Listener)); }, "BCD",
       3},
      {"disconnecting a stranger", [](SScene& s) { EXPECT_FALSE(s.m_pSource->Disconnect(s.P('E').m_Listener)); },
       "ABCD", 4},
      {"connected twice", [](SScene& s) { EXPECT_TRUE(s.m_pSource->Connect(s.P('A').m_Listener)); }, "ABCD", 4},
      {"unbound listener is skipped", [](SScene& s) { s.P('D').m_Listener.Unbind(); }, "ABC", 4},
      {"all destroyed",
       [](SScene& s) {
         for (char c = 'A'; c <= 'D'; ++c) s.Kill(c);
       },
       "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SScene scene;
    c.change(scene);
    EXPECT_EQ(scene.Fire(), c.expected);
    EXPECT_EQ(scene.m_pSource->GetListenerCount(), c.listenersLeft);
  }
}

TEST(Event, SourceDestroyedFirstLeavesListenersUnlinked) {
  SScene scene;
  TEventHandler<SPing> second;
  // Gives A a second source, so that one of its links outlives the scene's source.
  second.Connect(scene.P('A').m_Listener);
  EXPECT_EQ(scene.P('A').m_Listener.GetSourceCount(), 2u);

  scene.m_pSource.reset();
  for (char c = 'A'; c <= 'D'; ++c) EXPECT_EQ(scene.P(c).m_Listener.IsConnectedTo(second), c == 'A');
  EXPECT_EQ(scene.P('B').m_Listener.GetSourceCount(), 0u);

  // The surviving link still works; destroying the listeners later touches
  // nothing of the dead source.
  second.Fire(SPing{3}, nullptr);
  EXPECT_EQ(scene.m_sLog, "A");
  for (char c = 'A'; c <= 'D'; ++c) scene.Kill(c);
  EXPECT_EQ(second.GetListenerCount(), 0u);
}

namespace {

class CHandlerBase {
 public:
  virtual ~CHandlerBase() = default;
  virtual void OnPing(const SPing& event, CContext* extra) {
    m_sWho = "base";
    m_iValue = event.m_iValue;
    m_pExtra = extra;
  }
  std::string m_sWho;
  int m_iValue = 0;
  CContext* m_pExtra = nullptr;
};

class CHandlerDerived : public CHandlerBase {
 public:
  void OnPing(const SPing& event, CContext* extra) override {
    // The base version records the value and the context; only the name is then replaced, so
    // m_sWho tells which version was called.
    CHandlerBase::OnPing(event, extra);
    m_sWho = "derived";
  }
};

}  // namespace

TEST(Event, MemberCallbackReachesTheOverrideAndPassesTheArguments) {
  CHandlerDerived target;
  TEventListener<SPing> listener;
  // The pointer names the base function, but a call through a pointer to a virtual member still
  // reaches the override.
  listener.Bind(&target, &CHandlerBase::OnPing);
  TEventHandler<SPing> source;
  source.Connect(listener);

  int marker = 0;
  CContext* context = reinterpret_cast<CContext*>(&marker);  // handed on, never read
  source.Fire(SPing{42}, context);
  EXPECT_EQ(target.m_sWho, "derived");
  EXPECT_EQ(target.m_iValue, 42);
  EXPECT_EQ(target.m_pExtra, context);

  // Rebinding releases the old callback and takes effect at once.
  TEventCallback<SPing>* first = listener.GetCallback();
  // The extra reference keeps the old callback alive past the rebinding, so its counter can be
  // read. A count of 1 means the listener has dropped its own reference, and the Release below
  // gives up the last one.
  first->AddRef();
  listener.Bind(&target, &CHandlerDerived::OnPing);
  EXPECT_EQ(first->m_uiRefCnt, 1u);
  first->Release();
}

namespace {

class CTestDevice : public CEventReceiver {
 public:
  // Appends, so two firings leave both pieces of text in the order they were sent.
  void Write(const String& text, CContext*) override { m_sWritten.Append(text); }
  String m_sWritten;
};

struct SLineSink {
  void OnLine(const String& line, CContext*) { m_sLines.Append(line); }
  String m_sLines;
  TEventListener<String> m_Listener;
};

}  // namespace

TEST(EventReceiver, TextReachesTheDevicesWriteAndLinesGoOut) {
  TEventHandler<String> console;
  SLineSink sink;
  sink.m_Listener.Bind(&sink, &SLineSink::OnLine);
  {
    // The device has a link on each side, as a listener of the console and as the source of the
    // sink's lines. The inner scope ends its life while both partners still exist.
    CTestDevice device;
    console.Connect(device.GetTextListener());
    console.Fire(String("hello "), nullptr);
    console.Fire(String("world"), nullptr);
    EXPECT_EQ(device.m_sWritten, "hello world");

    device.GetLineEvent().Connect(sink.m_Listener);
    device.GetLineEvent().Fire(String("status\r\n"), nullptr);
    EXPECT_EQ(sink.m_sLines, "status\r\n");
  }
  // The device unlinked itself on both sides.
  EXPECT_EQ(console.GetListenerCount(), 0u);
  EXPECT_EQ(sink.m_Listener.GetSourceCount(), 0u);

  CEventReceiver base;
  // A plain CEventReceiver opens nothing: the call returns false and the port stays 0.
  EXPECT_FALSE(base.Open(23));
  EXPECT_EQ(base.GetPort(), 0u);
}

TEST(MusicDevice, StateEventCarriesTheStateAndTheExtraArgument) {
  struct SSink {
    void OnState(const Event_MusicState& e, CContext* extra) {
      m_iState = e.m_iState;
      m_pExtra = extra;
    }
    // Starts at -1, so the 1 found later must have come from the event.
    i32 m_iState = -1;
    CContext* m_pExtra = nullptr;
    TEventListener<Event_MusicState> m_Listener;
  } sink;
  sink.m_Listener.Bind(&sink, &SSink::OnState);

  IMusicDevice device;
  device.GetStateEvent().Connect(sink.m_Listener);
  int marker = 0;
  CContext* context = reinterpret_cast<CContext*>(&marker);
  device.FireState(1, context);
  EXPECT_EQ(sink.m_iState, 1);
  EXPECT_EQ(sink.m_pExtra, context);

  // Starts at a nonzero value to show that the refused call still writes 0 to the duration.
  float duration = 9.0f;
  EXPECT_FALSE(device.PlayTrack(String("music/theme.m4a"), &duration));
  EXPECT_EQ(duration, 0.0f);
}

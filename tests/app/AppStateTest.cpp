// App states and their switch: the first switch enters at once, later ones
// wait for the application's tick, the last request wins, names compare
// exactly, and the manager leaves and deletes its states when it goes.

#include "app/AppState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;

namespace {

/// Records every enter, leave and deletion into a shared journal.
class CJournalState : public CAppState {
 public:
  // The journal is held by reference and written to even by the destructor, so it has to outlive
  // the state.
  CJournalState(const char* name, std::vector<std::string>& journal) : CAppState(name, nullptr), m_Journal(journal) {}
  ~CJournalState() override { m_Journal.push_back("delete " + Name(this)); }

  void OnEnter(CAppState* previous, CContext* context) override {
    m_Journal.push_back("enter " + Name(this) + " from " + Name(previous) + (context ? " ctx" : ""));
  }
  void OnLeave(CAppState* next, CContext* context) override {
    m_Journal.push_back("leave " + Name(this) + " to " + Name(next) + (context ? " ctx" : ""));
    // Asks for another switch while the manager is still in the middle of applying one. The return
    // value is ignored; the journal shows what came of it.
    if (m_pSwitchOnLeave) SwitchState(m_pSwitchOnLeave, nullptr, false);
  }

  static std::string Name(const CAppState* state) { return state ? state->GetName().GetCStr() : "null"; }

  const char* m_pSwitchOnLeave = nullptr;

 private:
  std::vector<std::string>& m_Journal;
};

// Five registered states and the journal they share. The manager is a raw pointer so that a test
// can delete it early and set it to null. Its deletion writes "delete" lines, which works because
// the journal member is destroyed only after the destructor's body has run.
struct SStates {
  std::vector<std::string> journal;
  CAppStateManager* manager = new CAppStateManager();
  CJournalState* states[5] = {};

  SStates() {
    // This is the registration order, and the deletion order expected by the last test depends on
    // it.
    const char* names[] = {"INIT", "LOAD", "MENU", "GAME", "MAP"};
    for (int i = 0; i < 5; ++i) {
      states[i] = new CJournalState(names[i], journal);
      EXPECT_TRUE(manager->Register(states[i]));
    }
  }
  ~SStates() { delete manager; }
  // Only for the five names above: an unknown name would make Find return null, which is
  // dereferenced here.
  CJournalState& Get(const char* name) { return *static_cast<CJournalState*>(manager->Find(name)); }
};

// A made-up address that is never followed; the journal only records whether a context was passed,
// as " ctx".
CContext* const kContext = reinterpret_cast<CContext*>(0x40);

}  // namespace

TEST(AppState, TheFirstSwitchEntersAtOnceLaterOnesAtTheTick) {
  SStates s;
  // INIT is registered but not current, and it can still ask for the switch. With no current
  // state, the previous one is null.
  EXPECT_TRUE(s.Get("INIT").SwitchState("MENU", kContext, false)) << "a registered state switches by name";
  EXPECT_EQ(s.journal, (std::vector<std::string>{"enter MENU from null ctx"}));
  EXPECT_EQ(s.manager->GetCurrent(), &s.Get("MENU"));

  s.journal.clear();
  EXPECT_TRUE(s.Get("MENU").SwitchState("GAME", kContext, false));
  EXPECT_TRUE(s.journal.empty()) << "while a state is current, the switch waits";
  EXPECT_EQ(s.manager->GetPending(), &s.Get("GAME"));
  s.manager->ApplyPending(kContext);
  EXPECT_EQ(s.journal, (std::vector<std::string>{"leave MENU to GAME ctx", "enter GAME from MENU ctx"}));
  EXPECT_EQ(s.manager->GetCurrent(), &s.Get("GAME"));
  EXPECT_EQ(s.manager->GetPending(), nullptr);
}

TEST(AppState, TheLastRequestOfATickWins) {
  SStates s;
  // Enters INIT at once, so that both requests below have to wait and the second can replace the
  // first.
  s.manager->Switch("INIT", nullptr, false);
  s.journal.clear();
  EXPECT_TRUE(s.manager->Switch("MENU", nullptr, false));
  EXPECT_TRUE(s.manager->Switch("LOAD", nullptr, false));
  s.manager->ApplyPending(nullptr);
  EXPECT_EQ(s.journal, (std::vector<std::string>{"leave INIT to LOAD", "enter LOAD from INIT"}))
      << "MENU never sees OnEnter";
}

TEST(AppState, UnknownNamesAndTheCurrentStateChangeNothing) {
  SStates s;
  s.manager->Switch("MENU", nullptr, false);
  s.journal.clear();
  EXPECT_FALSE(s.manager->Switch("menu", nullptr, false)) << "letter case counts";
  EXPECT_FALSE(s.manager->Switch("NOPE", nullptr, true));
  EXPECT_FALSE(s.manager->Switch(nullptr, nullptr, true));
  EXPECT_FALSE(s.manager->Switch("MENU", nullptr, false)) << "the current state, without force";
  EXPECT_EQ(s.manager->GetPending(), nullptr);

  EXPECT_TRUE(s.manager->Switch("MENU", nullptr, true)) << "forced: taken, then dropped at the tick";
  s.manager->ApplyPending(nullptr);
  EXPECT_TRUE(s.journal.empty());
  EXPECT_EQ(s.manager->GetPending(), nullptr);

  // Never registered, so no manager deletes it. It is declared after `s` and therefore destroyed
  // first, while the journal it writes to still exists.
  CJournalState loose("LOOSE", s.journal);
  EXPECT_FALSE(loose.SwitchState("MENU", nullptr, false)) << "a state without a manager";
  EXPECT_FALSE(s.manager->Register(nullptr));
}

TEST(AppState, ALeaveThatAsksForAnotherStateEntersThatOne) {
  SStates s;
  s.manager->Switch("INIT", nullptr, false);
  // The leave asks for another state: that one is entered instead.
  s.Get("INIT").m_pSwitchOnLeave = "MAP";
  s.manager->Switch("LOAD", nullptr, false);
  s.journal.clear();
  s.manager->ApplyPending(nullptr);
  // The leave still names LOAD, the target when it began, while the enter names MAP, requested
  // during that leave.
  EXPECT_EQ(s.journal, (std::vector<std::string>{"leave INIT to LOAD", "enter MAP from INIT"}));
}

TEST(AppState, RegisteringTwiceListsOnce) {
  // Declared before the manager, whose destructor deletes the state and so writes to the journal.
  std::vector<std::string> journal;
  CAppStateManager manager;
  auto* state = new CJournalState("INIT", journal);
  EXPECT_TRUE(manager.Register(state));
  EXPECT_TRUE(manager.Register(state));
  EXPECT_EQ(manager.GetStateCount(), 1u);
  EXPECT_EQ(state->GetManager(), &manager);
  EXPECT_TRUE(IsKindOf<CAppState>(state));
  // CJournalState declares no type information of its own, so the base class's name is reported.
  EXPECT_STREQ(state->GetRTTI()->m_pszName, "CAppState");
}

TEST(AppState, TheManagerLeavesTheCurrentStateThenDeletesAllInOrder) {
  std::vector<std::string> journal;
  {
    SStates s;
    s.manager->Switch("GAME", kContext, false);
    s.manager->Switch("MENU", kContext, false);  // still pending when the manager goes
    s.journal.clear();
    // Deleted by hand inside the block so the lines can be copied out before `s` ends; the null
    // set next turns the fixture's own delete into a no-op.
    delete s.manager;
    s.manager = nullptr;
    journal = s.journal;
  }
  // The current state is left towards null although MENU was pending, and MENU is never entered.
  EXPECT_EQ(journal, (std::vector<std::string>{"leave GAME to null", "delete INIT", "delete LOAD", "delete MENU",
                                               "delete GAME", "delete MAP"}));
}

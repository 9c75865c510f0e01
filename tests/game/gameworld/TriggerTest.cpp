// Triggers: their area cells in the world grid, the commands "expand" and
// "shrink", the triggers container keeping the grid in step with its source
// node, and the occupants.

#include "InstanceTestSupport.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameTriggers.h"
#include "gameworld/GameWorld.h"
#include "world/WorldObject.h"

namespace vost::test {
namespace {

constexpr u32 kCentre = 0x7FFF7FFFu;  // the cell whose centre is (0.5, 0, 0.5)
constexpr Vec3 kCentrePoint{0.5f, 0.0f, 0.5f};

/// A trigger with area children for the cells, made as a child of `parent`:
/// like every node of a level, it belongs to the database.
TSmartPtr<CDBGameTrigger> NewTrigger(const CDBNodePtr& parent, const char* name,
                                     std::initializer_list<u32> cells = {}) {
  TSmartPtr<CDBGameTrigger> trigger(new CDBGameTrigger());
  trigger->SetName(name);
  parent.GetNode()->AttachChild(CDBNodePtr(trigger.Get()));
  u32 n = 0;
  for (u32 key : cells) {
    const CDBNodePtr child = CDBNodePtr(trigger.Get()).GetOrAddChild(("cell" + std::to_string(n++)).c_str());
    child->SetUI32("a", key);
  }
  return trigger;
}

class TriggerTest : public ::testing::Test {
 protected:
  CGameTriggers& Triggers() { return *world->m_spTriggers; }
  /// The names of the triggers the cell lists, in order ("-" for a dead one).
  std::string Listed(u32 key) {
    std::string names;
    const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(key);
    for (const TWeakPtr<CDBGameTrigger>& entry : cell.m_aTriggers) {
      names += std::string(names.empty() ? "" : " ") + (entry.Get() ? entry.Get()->GetName().GetCStr() : "-");
    }
    return names;
  }

  /// Triggers of no container.
  CDBNodePtr Loose() { return app.Path("loose"); }

  CInstanceTestApp app;
  TSmartPtr<CGameWorld> world{new CGameWorld(app.Services())};
};

TEST_F(TriggerTest, ACellIsAddedAndRemovedOnce) {
  TSmartPtr<CDBGameTrigger> trigger = NewTrigger(Loose(), "gate");
  EXPECT_FALSE(trigger->AddCell(kCentre));  // no world yet
  EXPECT_EQ(trigger->ChildCount(), 0u);
  trigger->AttachToWorld(world.Get());
  EXPECT_TRUE(trigger->AddCell(kCentre));
  EXPECT_FALSE(trigger->AddCell(kCentre));
  EXPECT_EQ(Listed(kCentre), "gate");
  EXPECT_EQ(trigger->ChildCount(), 1u);
  EXPECT_EQ(trigger->GetPosition(), kCentrePoint);

  EXPECT_FALSE(trigger->RemoveCell(0x80008000u));
  EXPECT_TRUE(trigger->RemoveCell(kCentre));
  EXPECT_FALSE(trigger->RemoveCell(kCentre));
  EXPECT_EQ(Listed(kCentre), "");
  EXPECT_EQ(trigger->ChildCount(), 0u);
}

TEST_F(TriggerTest, ExpandAndShrinkTakeTheCellOfTheirNumber) {
  TSmartPtr<CDBGameTrigger> trigger = NewTrigger(Loose(), "gate");
  const TArray<String> arguments = [] {
    TArray<String> list;
    list.Append(String("0x7fff7fff"));
    return list;
  }();
  EXPECT_TRUE(Triggers().AddInstance(CDBNodePtr(trigger.Get())));
  EXPECT_TRUE(Triggers().ApplyCommand(trigger.Get(), String("expand"), arguments));
  EXPECT_TRUE(CDBNodePtr(trigger.Get()).ResolveChild("_2147450879").IsValid());
  EXPECT_EQ(Triggers().GetTriggerAt(kCentrePoint, nullptr), trigger.Get());
  EXPECT_FALSE(Triggers().ApplyCommand(trigger.Get(), String("Expand"), arguments));
  EXPECT_FALSE(Triggers().ApplyCommand(trigger.Get(), String("expand"), TArray<String>()));
  EXPECT_FALSE(Triggers().ApplyCommand(nullptr, String("expand"), arguments));
  EXPECT_TRUE(Triggers().ApplyCommand(trigger.Get(), String("shrink"), arguments));
  EXPECT_EQ(trigger->ChildCount(), 0u);
  EXPECT_EQ(Triggers().GetTriggerAt(kCentrePoint, nullptr), nullptr);

  struct Case {
    const char* word;
    const char* inverse;
    bool inverted;
  };
  for (const Case& c : {Case{"shrink", "expand", true}, Case{"expand", "shrink", true}, Case{"grow", "grow", false}}) {
    String word(c.word);
    EXPECT_EQ(Triggers().InvertCommand(word), c.inverted) << c.word;
    EXPECT_EQ(word, String(c.inverse)) << c.word;
  }
}

TEST_F(TriggerTest, TheCommandNumberIsReadLikeAScriptLiteral) {
  CRenameCounter counter(0);
  struct Case {
    const char* text;
    u32 key;
  };
  const Case cases[] = {{"0x7fff7fff", 2147450879u}, {"0X1f", 31}, {"7x10", 16}, {"12abc", 12}, {"abc", 0}, {"-5", 0}};
  for (const Case& c : cases) {
    TSmartPtr<CDBGameTrigger> trigger = NewTrigger(Loose(), "t");
    ASSERT_TRUE(Triggers().AddInstance(CDBNodePtr(trigger.Get())));
    TArray<String> arguments;
    arguments.Append(String(c.text));
    EXPECT_TRUE(Triggers().ApplyCommand(trigger.Get(), String("expand"), arguments)) << c.text;
    EXPECT_TRUE(CDBNodePtr(trigger.Get()).ResolveChild(("_" + std::to_string(c.key)).c_str()).IsValid()) << c.text;
    Triggers().RemoveInstance(CDBNodePtr(trigger.Get()));
  }
}

TEST_F(TriggerTest, TriggersOfACellAreFoundInRegistrationOrder) {
  const CDBNodePtr source = app.Path("world.triggers");
  TSmartPtr<CDBGameTrigger> first = NewTrigger(source, "first", {kCentre, 0x80007FFFu});
  TSmartPtr<CDBGameTrigger> second = NewTrigger(source, "second", {kCentre});
  // A child whose "a" is -1 names no cell.
  CDBNodePtr(second.Get()).GetOrAddChild("none")->SetI32("a", -1);
  Triggers().SetSourceNode(source);

  EXPECT_EQ(Listed(kCentre), "first second");
  EXPECT_EQ(Listed(0x80007FFFu), "first");
  EXPECT_EQ(Listed(0xFFFFFFFFu), "");
  EXPECT_EQ(Triggers().GetTriggerAt(kCentrePoint, nullptr), first.Get());
  EXPECT_EQ(Triggers().GetTriggerAt(kCentrePoint, first.Get()), second.Get());
  EXPECT_EQ(Triggers().GetTriggerAt(kCentrePoint, second.Get()), nullptr);
  EXPECT_EQ(Triggers().FindInstanceInCell(Vec3{0.9f, 5.0f, 0.1f}), first.Get());
  EXPECT_EQ(Triggers().FindInstanceInCell(Vec3{3.0f, 0.0f, 3.0f}), nullptr);

  // The same node again changes nothing: a trigger listed since stays last.
  TSmartPtr<CDBGameTrigger> late = NewTrigger(Loose(), "late", {kCentre});
  late->AttachToWorld(world.Get());
  Triggers().SetSourceNode(source);
  EXPECT_EQ(Listed(kCentre), "first second late");

  // Another node takes the old triggers out and puts its own in.
  const CDBNodePtr next = app.Path("next.triggers");
  NewTrigger(next, "new", {0x80007FFFu});
  Triggers().SetSourceNode(next);
  EXPECT_EQ(Listed(kCentre), "late");
  EXPECT_EQ(Listed(0x80007FFFu), "new");
  Triggers().SetSourceNode(CDBNodePtr());
  EXPECT_EQ(Listed(0x80007FFFu), "");
  EXPECT_EQ(first->ChildCount(), 2u);
}

TEST_F(TriggerTest, RemovingThroughTheContainerUnlistsEvenAForeignTrigger) {
  Triggers().SetSourceNode(app.Path("world.triggers"));
  TSmartPtr<CDBGameTrigger> foreign = NewTrigger(app.Path("elsewhere"), "foreign", {kCentre});
  foreign->AttachToWorld(world.Get());
  EXPECT_EQ(Listed(kCentre), "foreign");
  EXPECT_FALSE(Triggers().RemoveInstance(CDBNodePtr(foreign.Get())));
  EXPECT_EQ(Listed(kCentre), "");
  EXPECT_EQ(foreign->Parent(), app.Path("elsewhere").GetNode());
  EXPECT_FALSE(Triggers().RemoveInstance(app.Path("plain")));
  EXPECT_FALSE(Triggers().AddInstance(app.Path("plain")));
}

TEST_F(TriggerTest, APlacedTriggerKeepsTheCellsOfItsDefinition) {
  const CDBNodePtr definition = app.Path("game.areas.pit");
  const CDBNodePtr instance = definition.FindOrCreateChild("gtrigger", "instance");
  instance.GetOrAddChild("edge")->SetUI32("a", 0x80008000u);
  Triggers().SetSourceNode(app.Path("world.triggers"));
  SSlabPlacement placement;
  placement.m_sPath = "/game.areas.pit";
  placement.m_vOrigin = Vec3{1.5f, 0.0f, 1.5f};
  const CDBNodePtr made = Triggers().CreateInstance(placement);
  ASSERT_TRUE(KindCast<CDBGameTrigger>(made.Get()));
  EXPECT_STREQ(made.GetName().GetCStr(), "pit");
  EXPECT_EQ(Listed(0x80008000u), "pit");
  EXPECT_EQ(KindCast<CDBGameTrigger>(made.Get())->m_uPositionKey, 0x80008000u);
}

TEST_F(TriggerTest, OccupantsAreHeldWeakly) {
  TSmartPtr<CDBGameTrigger> trigger = NewTrigger(Loose(), "room");
  TSmartPtr<CWorldObject> a(new CWorldObject());
  TSmartPtr<CWorldObject> b(new CWorldObject());
  trigger->AddOccupant(a.Get());
  trigger->AddOccupant(b.Get());
  trigger->AddOccupant(a.Get());
  trigger->RemoveOccupant(a.Get());
  ASSERT_EQ(trigger->GetOccupants().GetCount(), 2u);
  EXPECT_EQ(trigger->GetOccupants()[0].Get(), b.Get());
  b.Reset();
  trigger->RemoveOccupant(nullptr);
  ASSERT_EQ(trigger->GetOccupants().GetCount(), 1u);
  EXPECT_EQ(trigger->GetOccupants()[0].Get(), a.Get());
}

TEST_F(TriggerTest, ATriggerOutlivingItsWorldActsWithoutOne) {
  TSmartPtr<CDBGameTrigger> trigger = NewTrigger(Loose(), "gate");
  trigger->AttachToWorld(world.Get());
  ASSERT_TRUE(trigger->AddCell(kCentre));
  world.Reset();
  EXPECT_EQ(trigger->GetWorld(), nullptr);
  EXPECT_FALSE(trigger->RemoveCell(kCentre));
  trigger->DetachFromGrid();
}

}  // namespace
}  // namespace vost::test

// The script text printer at 1024 x 768: the slots' names and places, the
// actions, the typewriter measured on the shown text (a localised line of
// 20 characters whose key is 6 long, and a blank "newline" line), fades,
// colours and fonts, and "is_typing".

#include "HudTestSupport.h"
#include "files/FileDevice.h"
#include "files/LocaleManager.h"
#include "hud/UITextPrinter.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <memory>
#include <string>

namespace vost::test {
namespace {

/// A world over a scene the test gives it.
class CSceneWorld : public CGameWorld {
 public:
  void UseScene(CSGGroup* scene) { m_spSceneRoot = scene; }
};

// Swaps the global locale manager for one that reads the printer's test texts. The saved pointer
// must go back in TearDown, because m_Locale dies with the fixture.
class UITextPrinterTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    m_pPrevious = CLocaleManager::Get();
    m_Texts = std::make_unique<CFileDevice>(VOST_SOURCE_DIR "/tests/game/hud/data/printer", nullptr);
    m_Locale.SetFileSystem(m_Texts.get());
    const CDBNodePtr languages = m_App.Path("printer_languages");
    languages.FindOrCreateChild("node", "en")->SetString("file", "en.hxx");
    ASSERT_TRUE(m_Locale.Init(languages, CDBNodePtr()));
    // Installed only once Init has succeeded, since a failed ASSERT_TRUE leaves SetUp at once.
    CLocaleManager::SetInstance(&m_Locale);
    ASSERT_TRUE(m_Locale.SetLanguage(String("en"), false));
  }
  void TearDown() override {
    CLocaleManager::SetInstance(m_pPrevious);
    HudFixture::TearDown();
  }

  /// "hud_text" with `action`, `slot` and up to four arguments.
  std::string Run(const char* action, const char* slot, const char* a = "", const char* b = "", const char* c = "",
                  const char* d = "") {
    // The command takes a fixed number of words, so arguments left out arrive as empty strings. No
    // camera is passed here; the attachment test calls OnCommand itself for that reason.
    const String words[UITextPrinter::kWordCount] = {String(action), String(slot), String(a),
                                                     String(b),      String(c),    String(d)};
    return m_spPrinter->OnCommand(m_spWorld.Get(), nullptr, words).GetCStr();
  }
  /// `count` ticks of 1/60 s.
  void Tick(int count = 1) {
    // Each update lasts m_Tick.m_fDt, so a test that changes that field changes the length of its
    // ticks too.
    for (int i = 0; i < count; ++i) m_spPrinter->Update(m_Tick);
  }
  SPrinterSlot& Slot(const char* name) {
    // FindSlot gives -1 for an unknown name, which the cast would turn into a huge index, so pass
    // only names that exist.
    return m_spPrinter->GetSlot(static_cast<u32>(UITextPrinter::FindSlot(String(name))));
  }

  CLocaleManager m_Locale;
  CLocaleManager* m_pPrevious = nullptr;
  std::unique_ptr<CFileDevice> m_Texts;
  TSmartPtr<UITextPrinter> m_spPrinter = UITextPrinter::Create(m_App);
};

TEST_F(UITextPrinterTest, SlotsByNameAndTheirPlacesOnTheScreen) {
  EXPECT_EQ(Run("print", "all", "hello"), "");
  // "all" reaches every slot, slot 0 included, which none of the named cases below resolves to.
  for (u32 i = 0; i < UITextPrinter::kSlotCount; ++i) {
    EXPECT_EQ(m_spPrinter->GetSlot(i).m_aLines.GetCount(), 1u) << i;
    EXPECT_EQ(m_spPrinter->GetSlot(i).GetVisibleCount(), 1u) << i;
  }
  struct {
    const char* name;
    Vec2 anchor;
  } const cases[] = {
      {"TR", {1006, 15}},       {"topleft", {18, 15}}, {"BL", {18, 713}},        {"bottomright", {1006, 713}},
      {"topcenter", {512, 15}}, {"BC", {512, 713}},    {"subtitle", {512, 713}}, {"C", {512, 364}},
  };
  // A block 40 high: the bottom slots end it at 753, the centre centres it
  // on 384.
  for (const auto& c : cases) {
    const i32 index = UITextPrinter::FindSlot(String(c.name));
    ASSERT_GT(index, 0) << c.name;
    // The margins mirror each other: 18 from the left and 1024 - 1006 = 18 from the right, 15 from
    // the top and 768 - 753 = 15 from the bottom.
    EXPECT_EQ(m_spPrinter->GetAnchor(static_cast<u32>(index), Draw2D(), nullptr, 40.0f), c.anchor) << c.name;
  }
  EXPECT_EQ(UITextPrinter::FindSlot(String("Center")), -1) << "names compare exactly";
  EXPECT_EQ(Run("print", "nowhere", "x"), "");
  EXPECT_EQ(Run("shout", "TR", "x"), "");
  // Still only the line from "all": neither the unknown slot nor the unknown action added one.
  EXPECT_EQ(Slot("TR").m_aLines.GetCount(), 1u);
}

TEST_F(UITextPrinterTest, TypewriterCompletesOnTheShownText) {
  struct {
    const char* key;
    int ticks;
  } const cases[] = {
      {"tw_six", 26},    // 20 characters shown: done past 20, on the 26th tick at 50 a second
      {"newline_a", 2},  // a blank line: done after its first whole character
  };
  for (const auto& c : cases) {
    Run("clear", "ST");
    SPrinterSlot& slot = Slot("ST");
    // "clear" keeps the typed characters, so whatever the previous case left over would shift this
    // case's tick count.
    slot.m_fTyped = 0.0f;
    // The style is set while the slot is empty. Set after the print, it would count the line as
    // already typed. A speed of 0 selects 50 characters a second.
    Run("style", "ST", "typewriter", "0");
    EXPECT_EQ(slot.m_fSpeed, 50.0f);
    Run("print", "ST", c.key);
    // Stops one tick short to pin the exact tick. At 50/60 of a character a tick, 25 ticks give
    // 20.83, which is 20 whole characters and not yet past 20; the 26th gives 21.67. The blank
    // line goes from 0.83 to 1.67 on its second tick.
    Tick(c.ticks - 1);
    EXPECT_EQ(Run("is_typing", "ST"), "1") << c.key;
    Tick();
    EXPECT_EQ(Run("is_typing", "ST"), "") << c.key;
    EXPECT_EQ(slot.m_iTypedLines, 1) << c.key;
    // Back to normal, so the next case's "style" is a real switch and not just a change of speed.
    Run("style", "ST", "normal");
  }
}

TEST_F(UITextPrinterTest, ASwitchToTypewriterKeepsThePrintedLinesWhole) {
  for (int i = 0; i < 3; ++i) Run("print", "TL", "line");
  Run("style", "TL", "typewriter", "10");
  // The switch marks the three lines already there as typed, so only lines printed later are typed
  // out.
  EXPECT_EQ(Slot("TL").m_iTypedLines, 3);
  EXPECT_EQ(Run("is_typing", "all"), "");
  Run("print", "TL", "fourth");
  // The line being typed counts as visible from the start.
  EXPECT_EQ(Slot("TL").GetVisibleCount(), 4u);
  EXPECT_EQ(Run("is_typing", "all"), "1") << "any slot typing";
  Run("style", "TL", "typewriter", "20");
  EXPECT_EQ(Slot("TL").m_iTypedLines, 3) << "already typewriter: only the speed";
  EXPECT_EQ(Slot("TL").m_fSpeed, 20.0f);

  // "clear" keeps the characters typed so far.
  Tick(3);
  // Three ticks at 20 a second type about one character. The value must be above zero, or the
  // comparison after "clear" would also pass if "clear" reset it.
  const float typed = Slot("TL").m_fTyped;
  EXPECT_GT(typed, 0.0f);
  Run("clear", "TL");
  EXPECT_EQ(Slot("TL").m_iTypedLines, 0);
  EXPECT_EQ(Slot("TL").m_fTyped, typed);
}

TEST_F(UITextPrinterTest, FadesColoursAndFonts) {
  SPrinterSlot& slot = Slot("BR");
  Run("alpha", "BR", "0", "2");
  // One-second ticks: halfway through a two-second fade from 1 to 0, the alpha is 0.5.
  m_Tick.m_fDt = 1.0f;
  Tick();
  EXPECT_FLOAT_EQ(slot.GetAlpha(), 0.5f);
  Run("alpha", "BR", "1", "1");
  EXPECT_FLOAT_EQ(slot.GetAlpha(), 0.5f) << "from the alpha reached";
  m_Tick.m_fDt = 0.5f;
  // Half of the one-second fade from 0.5 to 1 gives 0.5 + 0.5 x 0.5 = 0.75.
  Tick();
  EXPECT_FLOAT_EQ(slot.GetAlpha(), 0.75f);
  // With a duration of 0 the new alpha holds without a tick.
  Run("alpha", "BR", "0.3", "0");
  EXPECT_FLOAT_EQ(slot.GetAlpha(), 0.3f) << "at once";

  // Alpha comes first, then red, green and blue; "50%" reads as 0.5. The colour goes to lines
  // printed from now on.
  Run("print_argb", "BR", "50%", "1", "0", "0");
  Run("print", "BR", "red");
  EXPECT_EQ(slot.m_aLines[0].m_Color, (Color4{0.5f, 1, 0, 0}));
  Run("print_argb", "BR", "1", "1", "1", "1");
  EXPECT_EQ(slot.m_aLines[0].m_Color, (Color4{0.5f, 1, 0, 0})) << "a line keeps its colour";
  // The slot's font before any "print_font"; an unknown font name then sets it to 0.
  EXPECT_EQ(slot.m_uFont, 11u);
  Run("print_font", "BR", "nosuch");
  EXPECT_EQ(slot.m_uFont, 0u);
  // A name that matches no node leaves the slot unattached.
  Run("attach", "BR", "nosuch");
  EXPECT_EQ(slot.m_Attached.Get(), nullptr);
  EXPECT_FALSE(slot.m_bSnapshot);
}

TEST_F(UITextPrinterTest, AnAttachedObjectBehindTheCameraPutsItsSlotAtTheOrigin) {
  TSmartPtr<CSceneWorld> world(new CSceneWorld());
  TSmartPtr<CSGGroup> scene(new CSGGroup());
  TSmartPtr<CSGNode> marker(new CSGNode());
  marker->SetNameFromCString("Marker");
  ASSERT_TRUE(scene->AddChild(marker.Get()));
  // "attach" looks the name up in the world's scene, so the marker must already hang in it.
  world->UseScene(scene.Get());
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  const String words[UITextPrinter::kWordCount] = {String("attach"), String("TR"), String("marker"),
                                                   String(),         String(),     String()};
  m_spPrinter->OnCommand(world.Get(), camera.Get(), words);
  ASSERT_EQ(Slot("TR").m_Attached.Get(), marker.Get()) << "names compared without case";
  const String bottom[UITextPrinter::kWordCount] = {String("attach"), String("BC"), String("Marker"),
                                                    String(),         String(),     String()};
  m_spPrinter->OnCommand(world.Get(), camera.Get(), bottom);
  // The camera looks along +z from the origin.
  marker->GetSpatial()->m_World.m_Transform[3] = Vec3{0, 0, -5};
  // A point behind the camera has no useful projection, so the anchor falls back to (0, 0). Slot 1
  // is the top right one.
  EXPECT_EQ(m_spPrinter->GetAnchor(1, Draw2D(), camera.Get(), 0.0f), (Vec2{0, 0}));
  marker->GetSpatial()->m_World.m_Transform[3] = Vec3{1, 0, 5};
  Vec2 projected;
  // The expected point comes from the camera itself, so the test doesn't depend on its field of
  // view.
  ASSERT_TRUE(camera->WorldToScreen(projected, Vec3{1, 0, 5}));
  EXPECT_EQ(m_spPrinter->GetAnchor(1, Draw2D(), camera.Get(), 0.0f), projected) << "top right hangs below it";
  // Slot 6 is the bottom centre one. Its 40-high block starts 40 above the projected point and so
  // ends on it.
  EXPECT_EQ(m_spPrinter->GetAnchor(6, Draw2D(), camera.Get(), 40.0f), (Vec2{projected.x, projected.y - 40.0f}))
      << "the others stand above it";
}

}  // namespace
}  // namespace vost::test

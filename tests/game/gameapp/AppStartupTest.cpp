// The game's application from construction to the end of start-up: the
// configuration by device class, what construction registers and writes,
// the order of destruction, the game's initialisation (states, texture
// paths, text values, the language menu, console mode) and FinishStartup
// (the language choice, the listeners it connects, the launch picture's
// fade, the states' ready call and the store's products).

#include "AppTestSupport.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "draw2d/Draw2D.h"
#include "foundation/FourCC.h"

#include <algorithm>

namespace vost::test {
namespace {

// The tests take an application through its stages and check what each one leaves behind: Make
// constructs it, Start also runs the game's initialisation, and FinishStartup picks the language,
// connects the input and readies the states. Each test builds its own world, and state factories
// or services must be set before the application that is to use them is started. Results are
// compared as lists of text: the journal for calls, and for a folder each entry's path and size,
// sorted because the file system promises no order.
std::vector<std::string> ListFiles(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.push_back(entry.path().string() + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Copies the journal from a given index to its end, for tests that look at one stage without
// clearing the earlier lines. The index must not lie beyond the journal's size.
std::vector<std::string> Since(size_t start) {
  return std::vector<std::string>(Journal().begin() + static_cast<std::ptrdiff_t>(start), Journal().end());
}

// --- Configuration -------------------------------------------------------------------

TEST(AppConfigTest, SizeAndTickRateFollowTheDeviceClass) {
  struct Case {
    u32 deviceClass;
    i32 width, height;
    u32 ticks;
  };
  // The tick rate does not follow from the size: classes 11 and 12 are both 1024 by 768 but tick
  // at 60 and 30, and 960 by 640 occurs with either rate as well.
  const Case cases[] = {{0, 960, 640, 60},    {3, 480, 320, 30},   {4, 960, 640, 30},   {8, 1334, 750, 60},
                        {9, 1920, 1080, 60},  {11, 1024, 768, 60}, {12, 1024, 768, 30}, {14, 1536, 1152, 60},
                        {16, 2048, 1536, 60}, {19, 960, 640, 30}};
  // One application answers for all the classes, because the class is an argument of
  // GetStartupConfig and not something fixed at construction.
  SAppWorld world;
  CApp& app = world.Make();
  for (const Case& c : cases) {
    const CProjectInfo config = app.GetStartupConfig(1, c.deviceClass, nullptr);
    EXPECT_EQ(config.m_iScreenWidth, c.width) << c.deviceClass;
    EXPECT_EQ(config.m_iScreenHeight, c.height) << c.deviceClass;
    EXPECT_EQ(config.m_uiTickRate, c.ticks) << c.deviceClass;
    // The render size equals the screen size in every case, and the values checked after it do not
    // depend on the class.
    EXPECT_EQ(config.m_iRenderWidth, c.width) << c.deviceClass;
    EXPECT_EQ(config.m_iRenderHeight, c.height) << c.deviceClass;
    EXPECT_EQ(config.m_Version.ToString(), String("1.2.1")) << c.deviceClass;
    EXPECT_FALSE(config.m_Version.HasBuild());
    EXPECT_EQ(config.m_uiRandomSeed, 1u);
    EXPECT_EQ(config.m_uiGraphicsType, u32(kGraphicsGLES2));
    EXPECT_EQ(config.m_sLeaderboardText, String("chapter_123"));
    EXPECT_EQ(config.m_uiAllowedOrientations, 10u);
  }
}

TEST(AppConfigTest, ATallTelephoneScreenIsWider) {
  // Class 0 alone gives 960 by 640, as in the table above. The model name handed to the world
  // widens it to 1136 and leaves the height as it was.
  SAppWorld world("iPhone5,1");
  const CProjectInfo config = world.Make().GetStartupConfig(1, 0, nullptr);
  EXPECT_EQ(config.m_iScreenWidth, 1136);
  EXPECT_EQ(config.m_iScreenHeight, 640);
}

// --- Construction and destruction --------------------------------------------------------

TEST(AppConstructionTest, RegistersTheGameKindsAndNamesTheRootSG) {
  SAppWorld world;
  CApp& app = world.Make();
  CDBManager& database = *app.GetDBManager();
  EXPECT_EQ(database.GetRoot().GetName(), String("SG"));

  // The kinds of the game that exist, each with its tag; the UI animations'
  // are the engine's.
  struct Kind {
    const char* factory;  // null: the database's own registry
    const char* name;
    u32 tag;
  };
  // The last kind sits in the registry of the "worldobject" factory, the others in the database's
  // own, so each row also says where to look.
  const Kind kinds[] = {
      {nullptr, "profiling_window", FourCC("voPW")}, {nullptr, "keyframe", FourCC("uiKF")},
      {nullptr, "anim_channel", FourCC("uiAC")},     {nullptr, "ui_anim", FourCC("uiAN")},
      {nullptr, "ui_animref", FourCC("uiAR")},       {"worldobject", "animation", FourCC("WOAN")},
  };
  for (const Kind& kind : kinds) {
    const CObjectRegistry* registry =
        kind.factory ? CDBFactory::GetRegistry(database, kind.factory) : &database.GetRegistry();
    // A missing registry or record ends the test here, since the lines that follow go through the
    // pointer. The kind's name tells which row failed.
    ASSERT_NE(registry, nullptr) << kind.name;
    const CClassRecord* record = registry->FindByName(kind.name);
    ASSERT_NE(record, nullptr) << kind.name;
    EXPECT_EQ(record->m_uTag, kind.tag) << kind.name;
  }
}

TEST(AppConstructionTest, WritesTheTemplateHeaderToTheExportFolderOnly) {
  SAppWorld world;
  // Taken before the application exists, so that a file added to the data folder or changed in
  // size by the construction shows up as a difference.
  const std::vector<std::string> before = ListFiles(world.DataFolder());
  world.Make();
  EXPECT_EQ(ListFiles(world.DataFolder()), before);
  const std::filesystem::path header = world.ExportFolder() / CApp::kTemplateHeader;
  ASSERT_TRUE(std::filesystem::exists(header));
  std::ifstream in(header);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header names a kind that the construction registers, so it is written after the
  // registration and not before.
  EXPECT_NE(text.find("profiling_window"), std::string::npos);
}

TEST(AppConstructionTest, StartsWithoutAStateAndWithTheCountdown) {
  SAppWorld world;
  CApp& app = world.Make();
  EXPECT_EQ(CApp::Get(), &app);
  EXPECT_FLOAT_EQ(app.GetContext().m_fRatePromptCountdown, 30.0f);
  EXPECT_EQ(app.GetCurrentState(), nullptr);
  EXPECT_EQ(app.GetSocial(), nullptr);
  // The test clock stands still unless a test moves it, so the time noted by the construction can
  // be compared exactly.
  EXPECT_EQ(app.GetContext().m_uiStartTime, world.platform->m_Clock.m_uiMs);
  ASSERT_NE(app.GetUIAnimations(), nullptr);
  EXPECT_EQ(CAnimManager::GetCurrent(), app.GetUIAnimations());
}

/// A node whose end the journal notes: the database's release.
class CNotedNode : public CDBNode {
 public:
  ~CNotedNode() override { Note("database released"); }
};

TEST(AppConstructionTest, DestructionLetsTheStatesGoBeforeTheDatabaseAndTheServices) {
  SAppWorld world;
  SAppWorld::UseServices();
  // Set after UseServices so that this pair replaces the manager given there. The second function
  // is the one that ends the manager, which lets its end be noted in the journal.
  CEngineServices::SetSoundManager([]() -> CSoundManager* { return new CSoundManager(); },
                                   [](CSoundManager* manager) {
                                     Note("sound manager destroyed");
                                     delete manager;
                                   });
  UseRecordingStates();
  CApp& app = world.Start();
  CDBNodePtr noted(new CNotedNode());
  noted.GetNode()->SetName("noted");
  app.GetDBManager()->GetRootNode()->AttachChild(noted);
  // With the local reference gone the tree is the node's only owner, so its destructor runs
  // exactly when the database lets go of its nodes.
  noted.Reset();
  // A weak pointer watches the 2D drawer without keeping it alive, so it reads null once the
  // application has let the drawer go.
  TWeakPtr<CDraw2D> draw(app.GetDraw2D());
  ASSERT_NE(draw.Get(), nullptr);

  const size_t start = Journal().size();
  // Deleting through the base class is how an owner that knows only the engine's type would end
  // the application; the whole destructor chain has to run from there.
  CEngineGameApp* base = &app;
  delete base;
  // The world still points at the application just deleted, so the pointer is cleared before the
  // world itself ends.
  world.app = nullptr;
  EXPECT_EQ(draw.Get(), nullptr);
  EXPECT_EQ(CApp::Get(), nullptr);
  EXPECT_EQ(CAnimManager::GetCurrent(), nullptr);
  // The current state leaves first, while all the states still exist, and they are then deleted in
  // the order of registration. The database follows, and the sound manager goes last, so a state's
  // end can still reach both.
  EXPECT_EQ(Since(start),
            (std::vector<std::string>{"INIT leave null without context", "INIT deleted", "LOAD deleted", "MENU deleted",
                                      "GAME deleted", "MAP deleted", "database released", "sound manager destroyed"}));
}

// --- The game's initialisation ------------------------------------------------------------

TEST(AppInitTest, EntersINITAndRegistersTheOtherStates) {
  SAppWorld world;
  UseRecordingStates();
  CApp& app = world.Start();
  ASSERT_EQ(app.GetStates().GetStateCount(), 5u);
  // The order of registration is that of kNames. It matters beyond this test, as the ready calls
  // and the deletions follow it too.
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(NameOf(app.GetStates().GetState(i)), CAppStateFactories::kNames[i]);
  EXPECT_EQ(NameOf(app.GetCurrentState()), "INIT");
  EXPECT_EQ(app.GetStates().GetPending(), nullptr);
  // INIT is entered during Start itself and not by a later tick, which is why no state is pending
  // afterwards.
  EXPECT_EQ(Journal(), std::vector<std::string>{"INIT enter null"});
  EXPECT_NE(app.GetNotifications(), nullptr);
  // The registry handed out through the general interface is the same object as the game's own
  // plates, not a second one.
  EXPECT_EQ(app.GetPlateRegistry(), app.GetPlates());
}

TEST(AppInitTest, StatesWithoutAFactoryAreLeftOut) {
  SAppWorld world;
  UseRecordingStates();
  // A state can be absent in two ways, and both are tried: a factory that answers null for GAME,
  // and no factory at all for MAP.
  CAppStateFactories::Set("GAME", [](const char*, CApp*) -> CAppState* { return nullptr; });
  CAppStateFactories::Set("MAP", nullptr);
  CApp& app = world.Start();
  ASSERT_EQ(app.GetStates().GetStateCount(), 3u);
  // The remaining states close up without gaps: INIT, LOAD and MENU take the places 0 to 2.
  EXPECT_EQ(NameOf(app.GetStates().GetState(2)), "MENU");
  EXPECT_EQ(NameOf(app.GetCurrentState()), "INIT");

  SAppWorld without;
  // Puts all five factories back, so that in this second world INIT is the only one missing.
  UseRecordingStates();
  CAppStateFactories::Set("INIT", nullptr);
  CApp& other = without.Start();
  EXPECT_EQ(other.GetStates().GetStateCount(), 4u);
  // Without INIT nothing is entered in its place: the start completes with four states and no
  // current one, so GetCurrentState can be null even after the initialisation.
  EXPECT_EQ(other.GetCurrentState(), nullptr);
}

TEST(AppInitTest, ATexturePathListedTwiceIsAddedOnceAtItsFirstPlace) {
  SAppWorld world;
  // The services supply the texture manager that receives the paths, so they have to be in place
  // before Start.
  SAppWorld::UseServices();
  CApp& app = world.Start();
  const CTextureManagerBase* textures = app.GetFactoryContext()->m_pTextureManager;
  ASSERT_NE(textures, nullptr);
  // The count shows the duplicate was dropped, and the order shows that the first mention decides
  // the place, which matters because a search goes by that order.
  ASSERT_EQ(textures->GetSearchPathCount(), 2u);
  EXPECT_EQ(textures->GetSearchPath(0), String("tex/"));
  EXPECT_EQ(textures->GetSearchPath(1), String("ui/"));
}

TEST(AppInitTest, SetsTheTextValuesAndBuildsTheLanguageMenu) {
  SAppWorld world;
  CApp& app = world.Start();
  const CDBNodePtr values = world.Node("/game.ui.locvalues");
  ASSERT_TRUE(values.IsValid());
  for (const char* name : {"cost", "credits", "credits_iap", "stars", "kills", "bonus", "floor"}) {
    // The default of -1 tells a missing value from one that was set to 0.
    EXPECT_EQ(values->GetInt(name, -1), 0) << name;
  }
  EXPECT_EQ(values->GetStringW("item_name", StringW()), StringW(u"error"));
  EXPECT_EQ(app.GetContext().m_Locale.GetCurrentLanguageName(), String("en"));
  EXPECT_EQ(CLocaleManager::Get(), &app.GetContext().m_Locale);

  // The menu has one entry per language: the one already in the data stays first and the new ones
  // are added behind it.
  const CDBNodePtr menu = world.Node("/game.ui.options.language");
  ASSERT_EQ(menu.GetChildCount(), 3u);
  // The existing entry keeps its node and is written again.
  const CDBNodePtr fr = menu.GetChild(0);
  EXPECT_EQ(fr.GetName(), String("fr"));
  // The marker comes from the data and survives, which proves that the node was updated in place.
  // The template's own flag is absent, so it was not replaced by a copy either.
  EXPECT_EQ(fr->GetInt("marker", 0), 7);
  EXPECT_FALSE(fr->GetBool("from_template", false));
  EXPECT_EQ(fr->GetString("title", String()), String("French"));
  EXPECT_EQ(fr->GetStringW("desc", StringW()), StringW(u"Fran\u00e7ais"));
  EXPECT_EQ(fr->GetString("icon", String()), String("FLAG_FR"));
  // The others are copies of the template, in language order.
  const CDBNodePtr en = menu.GetChild(1);
  EXPECT_EQ(en.GetName(), String("en"));
  EXPECT_TRUE(en->GetBool("from_template", false));
  EXPECT_EQ(en->GetString("title", String()), String("English"));
  EXPECT_EQ(en->GetString("icon", String()), String("FLAG_EN"));
  const CDBNodePtr de = menu.GetChild(2);
  EXPECT_EQ(de.GetName(), String("de"));
  // The default "unset" does not come back, so the icon was written for this language too,
  // although it has none to show.
  EXPECT_EQ(de->GetString("icon", String("unset")), String(""));
}

TEST(AppInitTest, TheParserRunsConsoleLinesAndTakesSetStatements) {
  SAppWorld world;
  CApp& app = world.Start();
  std::string output;
  TEventListener<String> listener;
  // Gathers everything the parser prints into one string, so a test can check for silence as well
  // as for a message.
  struct SCollect {
    std::string* out;
    void OnText(const String& text, CContext*) { *out += text.GetCStr(); }
  } collect{&output};
  listener.Bind(&collect, &SCollect::OnText);
  app.GetParser()->GetOutputEvent().Connect(listener);

  EXPECT_TRUE(app.GetParser()->IsConsoleMode());
  // A set statement changes the node and prints nothing when it succeeds.
  app.ExecuteCommandLine(String("set /dev.cheat_stages = true"));
  EXPECT_TRUE(world.Node("/dev")->GetBool("cheat_stages", false));
  EXPECT_EQ(output, "");
  // Any other database statement is refused; a brace is a statement of its
  // own, refused too.
  app.ExecuteCommandLine(String("dev { }"));
  const std::string refused = " error DBCONSOLE: Invalid command.\r\n";
  // The line counts as three statements, "dev", "{" and "}", each refused with its own message.
  // The child count below shows that nothing was created by them.
  EXPECT_EQ(output, refused + refused + refused);
  EXPECT_EQ(world.Node("/dev").GetChildCount(), 0u);
}

// --- The end of start-up ---------------------------------------------------------------------

TEST(AppFinishStartupTest, ChoosesTheLanguage) {
  // The last two fields differ on purpose: the language shown and the language stored need not be
  // the same after start-up.
  struct Case {
    const char* saved;
    const char* device;
    const char* selected;
    const char* savedAfter;
  };
  // Only an empty saved choice is filled in. The first row therefore ends with "fr" shown and "de"
  // stored, so the player's choice is not lost on a device that cannot show it.
  const Case cases[] = {
      {"de", "fr", "fr", "de"},  // the saved choice cannot be shown here, and stays saved
      {"", "fr", "fr", "fr"},    // none saved: the device's, stored
      {"", "", "en", "en"},      // no device language either
      {"fr", "en", "fr", "fr"},  // the saved choice wins
  };
  for (const Case& c : cases) {
    // A new world for each case keeps the language selected in one from being the starting point
    // of the next.
    SAppWorld world;
    CApp& app = world.Start();
    // Both the device's language and the saved one can still be set after Start, as the choice
    // between them is made in FinishStartup.
    world.platform->m_sLanguage = c.device;
    app.GetSettingsNode()->SetString("language", c.saved);
    app.GetContext().m_Locale.SetLanguage(String("de"), true);  // fails: "en" stays
    app.FinishStartup();
    EXPECT_STREQ(app.GetContext().m_Locale.GetCurrentLanguageName().GetCStr(), c.selected) << c.saved << c.device;
    EXPECT_STREQ(app.GetSettingsNode()->GetString("language", String()).GetCStr(), c.savedAfter) << c.saved << c.device;
  }
}

TEST(AppFinishStartupTest, FadesTheLaunchPictureOutOverOneAndAHalfSeconds) {
  SAppWorld world;
  CApp& app = world.Start();
  EXPECT_TRUE(world.platform->m_RemovedViews.empty()) << "shown all through the start-up";
  app.FinishStartup();
  // One view is removed, once, named by its tag and with the seconds of its fade. The check before
  // FinishStartup shows that Start leaves the picture up.
  EXPECT_EQ(world.platform->m_RemovedViews, (std::vector<std::pair<u32, float>>{{FourCCMsbFirst("SPLA"), 1.5f}}));
}

TEST(AppFinishStartupTest, InputReachesTheStatesOnlyAfterwards) {
  SAppWorld world;
  UseRecordingStates();
  CApp& app = world.Start();
  CPlatform& platform = *world.platform;
  // The same four events are fired before and after FinishStartup, so the difference in the
  // journal comes from the listeners connected there.
  const auto fire = [&]() {
    platform.GetTouchEvent().Fire(STouchEvent(), world.Context());
    platform.GetKeyEvent().Fire(Event_Key{16, Event_Key::kFlagDown, 3}, nullptr);
    platform.GetActiveEvent().Fire(Event_Active(), world.Context());
    platform.GetPlatformEventA().Fire(Event_PlatformA(), world.Context());
  };
  fire();
  // The events of the first round leave no line at all: they are dropped and not kept for later.
  EXPECT_EQ(Journal(), std::vector<std::string>{"INIT enter null"});

  app.FinishStartup();
  // The ready call goes to all five states and not just to the current one, and the store's
  // products are asked for after it. The index 1 skips the line of INIT being entered.
  EXPECT_EQ(Since(1), (std::vector<std::string>{"INIT ready", "LOAD ready", "MENU ready", "GAME ready", "MAP ready",
                                                "offers credits_small credits_large credits_mid"}));
  const size_t start = Journal().size();
  fire();
  // A default activity event has its inactive flag at 0, so it counts as a return and makes the
  // platform resume. No audio line stands before it, as this world is started without the
  // services.
  EXPECT_EQ(Since(start),
            (std::vector<std::string>{"INIT touch", "INIT key", "INIT active 0", "Resume", "INIT A with context"}));
}

}  // namespace
}  // namespace vost::test

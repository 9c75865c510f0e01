// The UI set-up block read from sources: the palette kept as loaded and
// clamped only when packed into the drawer's colour word, the packing's
// alpha in single precision, white and blends, the control settings, the
// reset of the input block, and the game's own palette and settings.

#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "frontend/UISetup.h"
#include "gameapp/GameKinds.h"
#include "input/GameInput.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Loads small database sources into a fresh database, fills a UISetup from the "/game.ui" node and
// compares its fields and the colour words packed from them. The node kinds are registered before
// a source is read, and each test loads its files before it resolves a node. Packing is tested
// apart from loading, since the stored colours may lie outside 0 to 1 and only the packed word is
// limited to bytes.
class UISetupTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGameKinds(m_Database); }
  void Load(const char* folder, const char* name) {
    CFileDevice device(folder, nullptr);
    m_Database.SetFileSystem(&device);
    EXPECT_TRUE(m_Database.LoadFile(name, m_Database.GetRoot())) << name;
    // The device lives only for this call, so the database is detached from it before returning,
    // also when the load has failed.
    m_Database.SetFileSystem(nullptr);
  }
  CDBNodePtr Node(const char* path) { return m_Database.GetRoot().ResolveString(String(path)); }

  CDBManager m_Database;
};

constexpr const char* kTestData = VOST_SOURCE_DIR "/tests/game/frontend/data";

TEST_F(UISetupTest, AnEmptyPaletteIsOpaqueWhiteAndMissingSettingsAreZero) {
  Load(kTestData, "ui_empty.hxx");
  UISetup setup;
  // These values differ from the expected ones, so the test shows that loading overwrites a field
  // whose entry is missing instead of leaving it alone.
  setup.RGB_RED = Color4{0, 0, 0, 0};
  setup.m_fMoveSens = 0.5f;
  UISetup_Load(setup, Node("/game.ui"));
  const Color4 white{1, 1, 1, 1};
  EXPECT_EQ(setup.RGB_RED, white);
  EXPECT_EQ(setup.RGB_LIGHT, white);
  EXPECT_EQ(setup.RGB_LIGHTBLUE, white);
  EXPECT_EQ(setup.m_fMoveSens, 0.0f);
  EXPECT_FALSE(setup.m_bStaticSticks);
}

TEST_F(UISetupTest, EntriesKeepTheirValuesAndClampOnlyWhenPacked) {
  Load(kTestData, "ui_colours_out_of_range.hxx");
  UISetup setup;
  UISetup_Load(setup, Node("/game.ui"));
  EXPECT_EQ(setup.RGB_RED, (Color4{1, 1.5f, -0.5f, 0.25f}));
  // A Color4 lists alpha first, then red, green and blue, while the word holds alpha in the top
  // byte and red in the lowest. Red 1.5 clamps to FF, green -0.5 to 00, and blue 0.25 x 255 =
  // 63.75 is cut to 3F.
  EXPECT_EQ(PackColor(setup.RGB_RED, 1.0f), 0xFF3F00FFu);
  EXPECT_EQ(PackColor(setup.RGB_GREEN, 1.0f), 0xFF3F7FFFu);
  EXPECT_EQ(PackColor(setup.RGB_GREEN, 2.0f), 0xFF3F7FFFu) << "the opacity is clamped too";
  EXPECT_EQ(PackColor(setup.RGB_GREEN, -1.0f), 0x003F7FFFu);
  EXPECT_EQ(PackWhite(0.5f), 0x7FFFFFFFu);
  EXPECT_EQ(PackWhite(3.0f), 0xFFFFFFFFu);
  EXPECT_EQ(PackBlend(setup.RGB_WHITE, setup.RGB_DEEPBLUE, 0.5f, 1.0f), 0xFFFF7F7Fu);
  // A8 25 (0.1 x 255 = 25.5) at 4 %: 0.04 x 25 / 255 x 255 is one level.
  EXPECT_EQ(PackColor(setup.RGB_COIN, 0.04f) >> 24, 1u);
  // The settings of "/savegame.settings".
  EXPECT_EQ(setup.m_fMoveSens, 1.0f);
  EXPECT_TRUE(setup.m_bStaticSticks);
  EXPECT_EQ(70.0f - 57.0f * setup.m_fMoveSens, 13.0f) << "the movement stick's radius";
}

TEST_F(UISetupTest, TheAlphaOfEveryByteAndFadeIsTheSinglePrecisionProduct) {
  // Alpha byte trunc(fade x A8 x (1/255) x 255) for A8 0..255 and fades
  // 0.00..1.00 in steps of 0.01, computed as floats in that order.
  for (u32 a8 = 0; a8 <= 255; ++a8) {
    // The added half keeps the byte exact when the colour is cut back to 0..255: 25.5 / 255 gives
    // 25 again. For 255 the value is just above 1 and relies on the clamp.
    const Color4 color{(static_cast<float>(a8) + 0.5f) / 255.0f, 1, 1, 1};
    for (int step = 0; step <= 100; ++step) {
      const float fade = static_cast<float>(step) * 0.01f;
      // Being volatile, the product is stored as a float after each step, so the compiler can
      // neither keep extra precision nor merge the factors, either of which could tip a value
      // across a whole number.
      volatile float product = fade * static_cast<float>(a8);
      product = product * (1.0f / 255.0f);
      product = product * 255.0f;
      ASSERT_EQ(PackColor(color, fade) >> 24, static_cast<u32>(product)) << a8 << " at " << fade;
    }
  }
}

TEST_F(UISetupTest, TheResetClearsTheBlockAndSetsBothSensitivities) {
  CGameInput input;
  UISetup setup;
  // Every field starts away from its reset value, so a reset that skipped one would show.
  setup.m_bInputBlocked = setup.m_bFlipSticks = setup.m_bStaticSticks = true;
  setup.m_fPulse = setup.m_fSpin = 2.0f;
  setup.m_pInput = &input;
  CGameInput::ResetTouchState(setup);
  EXPECT_FALSE(setup.m_bInputBlocked || setup.m_bFlipSticks || setup.m_bStaticSticks);
  EXPECT_EQ(setup.m_fPulse, 0.0f);
  EXPECT_EQ(setup.m_fSpin, 0.0f);
  EXPECT_EQ(setup.m_pInput, nullptr);
  // The reset gives 0.5, unlike a load without settings, which gives 0.
  EXPECT_EQ(setup.m_fMoveSens, 0.5f);
  EXPECT_EQ(setup.m_fAimSens, 0.5f);
}

TEST_F(UISetupTest, TheGamesPaletteSetsEveryEntryAndItsSettingsAllSix) {
  Load(VOST_SOURCE_DIR "/data/db", "ui_palette.hxx");
  Load(VOST_SOURCE_DIR "/data/db", "config.hxx");
  const CDBNodePtr ui = Node("/game.ui");
  ASSERT_TRUE(ui);
  // No real colour has negative parts, so getting this default back means that the entry is
  // missing.
  const Color4 unset{-1, -1, -1, -1};
  u32 entries = 0;
// The palette list applies this to each of its names. The name itself, turned into a string, is
// the key in the database, so renaming an entry means renaming it in the source too.
#define VOST_UI_PALETTE_CHECK(name)                                   \
  EXPECT_NE(ui->GetColor4(#name, unset), unset) << #name << " unset"; \
  ++entries;
  VOST_UI_PALETTE(VOST_UI_PALETTE_CHECK)
#undef VOST_UI_PALETTE_CHECK
  EXPECT_EQ(entries, 70u);
  const CDBNodePtr settings = Node("/savegame.settings");
  ASSERT_TRUE(settings);
  // The defaults passed here, true and -1, are the opposite of what is expected, so a setting
  // absent from the file fails as well as a wrong one.
  for (const char* flag : {"flip_sticks", "static_sticks", "drag_sticks", "gun_after_throw"}) {
    EXPECT_FALSE(settings->GetBool(flag, true)) << flag;
  }
  for (const char* real : {"move_sens", "aim_sens"}) EXPECT_EQ(settings->GetReal(real, -1.0f), 0.0f) << real;
}

}  // namespace
}  // namespace vost::test

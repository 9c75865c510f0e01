// The world's dialogue: conversation lines shown one after the other, lines
// that wait for the player, speakers that die, voice lines and their times,
// "f_dia" commands and level texts, remarks over characters and portraits.

#include "LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "files/LocaleManager.h"
#include "gameworld/Dialogue.h"

namespace vost::test {
namespace {

// Drives one world's dialogue by hand: a test adds lines, passes seconds to Update, then reads the
// queue, the shown lines or the voice lines. No clock runs, so each step in a test is exact. The
// members build on each other in declaration order: the app takes the platform, the world the
// app's services, and `dialogue` is a reference into the world. Reordering them would hand out
// objects not yet built.
class DialogueTest : public ::testing::Test {
 protected:
  DialogueTest() { dialogue.SetWorld(world.Get()); }

  /// A living character with floating messages.
  TSmartPtr<CGameCharacter> Character() {
    TSmartPtr<CGameCharacter> character(new CGameCharacter());
    // Death is a flag on the puppet, so a character needs one before a test can kill it.
    character->SetPuppet(new CGamePuppet());
    character->m_pFloatingMessages = new UIFloatingMessages(character.Get());
    return character;
  }
  u32 Queued() const { return dialogue.GetQueue().GetCount(); }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CGameWorld> world{new CGameWorld(app.Services())};
  CDialogue& dialogue = world->m_Dialogue;
};

TEST_F(DialogueTest, LinesAreShownOneAfterTheOther) {
  for (const char* text : {"one", "two", "three"}) dialogue.AddLine(String("guard"), String(), String(text), 1.0f);
  EXPECT_EQ(dialogue.GetSpeakers().GetCount(), 1u);
  // Queued lines with a positive time do not count as showing; the negative times in the next test
  // do.
  EXPECT_FALSE(dialogue.IsShowing());
  dialogue.Update(0.6f);
  EXPECT_EQ(Queued(), 3u);
  // Only the head of the queue ages: after 0.6 s the second line still stands at 0.
  EXPECT_EQ(dialogue.GetQueue()[1]->m_fElapsed, 0.0f);
  // The first goes at 1.0 s and the second counts the rest of the step.
  dialogue.Update(0.6f);
  ASSERT_EQ(Queued(), 2u);
  // The second line gets the whole 0.6 s step, not the 0.2 s by which the first overran. The next
  // 0.5 s therefore brings it to 1.1 s and out of the queue.
  EXPECT_NEAR(dialogue.GetQueue()[0]->m_fElapsed, 0.6f, 1e-6f);
  EXPECT_EQ(dialogue.GetShownLines()[0]->m_sText, String("one"));
  dialogue.Update(0.5f);
  EXPECT_EQ(Queued(), 1u);

  dialogue.Skip();
  EXPECT_EQ(Queued(), 0u);
  // Skipped lines still enter the shown list, in queue order.
  ASSERT_EQ(dialogue.GetShownLines().GetCount(), 3u);
  EXPECT_EQ(dialogue.GetShownLines()[2]->m_sText, String("three"));
}

TEST_F(DialogueTest, LinesThatWaitForThePlayerAndSpeakersThatDie) {
  // A negative time shows at once. This one is gone after 0.01 s, while -1 below outlasts 100 s.
  dialogue.AddLine(String("guard"), String(), String("brief"), -0.5f);
  EXPECT_TRUE(dialogue.IsShowing());
  dialogue.Update(0.01f);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_FALSE(dialogue.IsShowing());

  TSmartPtr<CGameCharacter> guard = Character();
  // Speaker names match in any case, so the actor set on "GUARD" is the one whose death ends the
  // line of "guard".
  dialogue.FindOrAddSpeaker(String("GUARD"))->m_Actor = guard.Get();
  dialogue.AddLine(String("guard"), String(), String("wait"), -1.0f);
  dialogue.Update(100.0f);
  EXPECT_EQ(Queued(), 1u);
  EXPECT_TRUE(dialogue.IsShowing());
  guard->GetPuppet()->m_bDead = true;
  // A step of zero shows that death alone releases the line, which still counts as shown beside
  // "brief".
  dialogue.Update(0.0f);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(dialogue.GetShownLines().GetCount(), 2u);
}

TEST_F(DialogueTest, VoiceLinesStayByTheLengthOfTheirText) {
  struct SCase {
    size_t length;
    // Time does not grow evenly with length: the first 10 characters add 2.0 s to the 1.6 s of an
    // empty text, the next 30 only 2.4 s.
    float shown;
  } const cases[] = {{10, 3.6f}, {40, 6.0f}, {0, 1.6f}};
  for (const SCase& c : cases) dialogue.AddVoiceLine(String("tami"), String(std::string(c.length, 'k').c_str()));
  ASSERT_EQ(dialogue.GetVoiceLines().GetCount(), 3u);
  for (u32 i = 0; i < 3; ++i) EXPECT_NEAR(dialogue.GetVoiceLines()[i]->m_fShownTime, cases[i].shown, 1e-5f) << i;
  dialogue.Update(3.0f);
  // Voice lines age together, unlike the queue: 3 s ends the 1.6 s line though it was added last,
  // and 6 s in total ends the longest.
  EXPECT_EQ(dialogue.GetVoiceLines().GetCount(), 2u);
  dialogue.Update(3.0f);
  EXPECT_EQ(dialogue.GetVoiceLines().GetCount(), 0u);

  dialogue.Comment(String("Tami"), String("hello"), nullptr);
  EXPECT_EQ(dialogue.GetVoiceLines().GetCount(), 1u);
}

TEST_F(DialogueTest, DiaCommandsNeedThreePartsAndAWrittenLevelText) {
  // The parts are speaker, expression and text key. With no level node set yet, the key itself
  // becomes the text.
  dialogue.AddDiaLine(String("guard.angry.line1"), 2.0f);
  ASSERT_EQ(Queued(), 1u);
  EXPECT_EQ(dialogue.GetQueue()[0]->m_sExpression, String("angry"));
  EXPECT_EQ(dialogue.GetQueue()[0]->m_sText, String("line1"));
  EXPECT_EQ(dialogue.GetQueue()[0]->m_fShownTime, 2.0f);
  dialogue.AddDiaLine(String("guard.line1"), 2.0f);
  dialogue.AddDiaLine(String("a.b.c.d"), 2.0f);
  // Two parts or four are dropped whole, so the count stays at 1.
  EXPECT_EQ(Queued(), 1u);

  world->m_WorldNode = app.Path("level");
  const CDBNodePtr locale = app.Path("level.script.locale");
  locale->SetBool("not_yet_localized", true);
  app.Path("level.script.locale.line2")->SetString("txt", "Halt!");
  dialogue.AddDiaLine(String("guard.angry.line2"), 2.0f);
  dialogue.AddDiaLine(String("guard.angry.line3"), 2.0f);
  // Only "line2" has a text in the level's locale node; "line3" adds nothing, so the count goes
  // from 1 to 2, not 3.
  ASSERT_EQ(Queued(), 2u);
  EXPECT_EQ(dialogue.GetQueue()[1]->m_sText, String("Halt!"));

  // A remark with an unwritten key falls back to the key's localised text.
  TSmartPtr<CGameCharacter> player = Character();
  world->m_LocalPlayer = player.Get();
  dialogue.Comment(String("LOCAL_ACTOR"), String("line3"), nullptr);
  // With no speaker name, the character passed in carries the remark.
  dialogue.Comment(String(), String("line2"), player.Get());
  // A reference, so the last check reads the live list and would see a message added after the
  // death.
  const TArray<UIFloatingMessages::SMessage>& shown = player->m_pFloatingMessages->GetMessages();
  ASSERT_EQ(shown.GetCount(), 2u);
  EXPECT_TRUE(shown[0].m_sText == StringW(u"\"line3\""));
  EXPECT_TRUE(shown[1].m_sText == StringW(u"\"Halt!\""));
  EXPECT_EQ(shown[0].m_Color, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(shown[0].m_fScale, 1.3f);
  EXPECT_EQ(shown[0].m_fLife, 4.0f);

  // Nothing over a dead character.
  player->GetPuppet()->m_bDead = true;
  dialogue.Comment(String("local_actor"), String("line3"), nullptr);
  EXPECT_EQ(shown.GetCount(), 2u);
}

TEST_F(DialogueTest, PortraitsComeFromTheSharedTileMap) {
  TSmartPtr<CTileMap> tiles(new CTileMap(true));
  CPlateTile* neutral = new CPlateTile();
  CPlateTile* angry = new CPlateTile();
  ASSERT_TRUE(tiles->AddTile(String("soldier_NEUTRAL"), neutral));
  ASSERT_TRUE(tiles->AddTile(String("soldier_angry"), angry));
  app.SetPlateRegistry(tiles.Get());

  dialogue.SetActor(String("guard"), String("nobody"), String("soldier"), String("name.guard"));
  CDialogueSpeaker* speaker = dialogue.FindOrAddSpeaker(String("Guard"));
  EXPECT_EQ(speaker->m_sDisplayName, String("name.guard"));
  // No object is called "nobody", yet the speaker still gets its name and portrait.
  EXPECT_EQ(speaker->m_Actor.Get(), nullptr);
  EXPECT_EQ(speaker->m_PortraitTile.Get(), neutral);
  EXPECT_EQ(speaker->m_OrbTile.Get(), nullptr);
  EXPECT_EQ(speaker->GetPortrait(String("angry")), angry);
  // An expression without a tile of its own falls back to the neutral one.
  EXPECT_EQ(speaker->GetPortrait(String("sad")), neutral);
  // The fixture's app outlives `tiles`, so the registry is cleared before the map goes.
  app.SetPlateRegistry(nullptr);
}

TEST(DialogueTextsTest, TheEnglishTableAnswersTheDialogueKeys) {
  CLocaleManager locale;
  CFileDevice files(VOST_SOURCE_DIR "/data/locale", nullptr);
  locale.SetFileSystem(&files);
  const TSmartPtr<CStringTable> table = locale.LoadStringTable(String("en.hxx"));
  ASSERT_TRUE(table);
  for (const char* key : {"line1", "line2", "line3", "hello", "name.guard"}) {
    const CTextTemplate* text = table->Find(String(key));
    ASSERT_NE(text, nullptr) << key;
    StringW shown;
    text->Render(shown);
    // A key can exist with an empty text, so the rendered length is checked too.
    EXPECT_GT(shown.GetLength(), 0) << key;
  }
}

}  // namespace
}  // namespace vost::test

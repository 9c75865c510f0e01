// The AI definition and the speech lines: every default from an empty "ai"
// node, the blocks read and clamped, the lines and sounds resolved, the
// request protocol and the speaking cycle.

#include "AITestSupport.h"

#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "files/DBResource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Exercises how an AI controller reads its definition and how its speech lines behave. The helpers
// build either a bare controller that reads a named "ai" node or a living guard whose spoken texts
// can be read back from its floating messages. A request goes through the controller, which marks
// a line pending. An update then waits out the delay, shows a text if the line has one, and starts
// the cooldown. Some tests tick a line directly and others go through UpdateSpeech, so a line's
// timing is checked both alone and behind the controller's busy bits. The last test loads the
// game's own data in place of the test definitions.
class AISpeechTest : public AIFixture {
 protected:
  /// A controller without character, reading `name`'s "ai" node.
  TSmartPtr<CAIController> Read(const char* name) {
    // With no character there is no definition to read at creation, so the node is passed in
    // explicitly on the next line.
    TSmartPtr<CAIController> ai(CAIController::Create(nullptr));
    // A null name reads from a null node, which is a different case from a node that exists but is
    // empty.
    if (ai) ai->ReadParams(name ? AIDef(name) : CDBNodePtr());
    return ai;
  }
  /// A living guard with floating messages, in which its speech shows.
  TSmartPtr<CGameCharacter> Speaker() {
    // The puppet and the message list are attached by hand here. Shown() dereferences
    // m_pFloatingMessages without a check, so it must only be given characters made by this
    // helper.
    TSmartPtr<CGameCharacter> speaker = AddCharacter("guard");
    speaker->SetPuppet(new CGamePuppet());
    speaker->m_pFloatingMessages = new UIFloatingMessages(speaker.Get());
    return speaker;
  }
  /// The texts shown over `speaker` so far.
  static std::vector<std::u16string> Shown(const CGameCharacter& speaker) {
    std::vector<std::u16string> texts;
    for (const UIFloatingMessages::SMessage& message : speaker.m_pFloatingMessages->GetMessages()) {
      texts.emplace_back(message.m_sText.GetCStr());
    }
    return texts;
  }
};

TEST_F(AISpeechTest, AnEmptyAINodeGivesEveryDefault) {
  ASSERT_TRUE(AIDef("empty").IsValid());
  // The empty node and the null node must give the same values, so both run through one list of
  // checks.
  for (const char* name : {"empty", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name ? name : "null");
    TSmartPtr<CAIController> made = Read(name);
    const CAIController& ai = *made;
    EXPECT_FALSE(ai.m_bMelee || ai.m_bSniper || ai.m_bRunNGun || ai.m_bCanTakeCover || ai.m_bFindCover);
    EXPECT_EQ(ai.m_fReposDelay, 5.0f);
    EXPECT_EQ(ai.m_fAimTimeMin, 1.0f);
    EXPECT_EQ(ai.m_fAimTimeMax, 3.0f);
    EXPECT_EQ(ai.m_fFireTimeMin, 3.0f);
    EXPECT_EQ(ai.m_fFireTimeMax, 3.0f);
    EXPECT_EQ(ai.m_fAccuracy, 1.0f);
    EXPECT_EQ(ai.m_fCombatFOV, -0.5f);
    EXPECT_EQ(ai.m_fCombatDOV, 20.0f);
    EXPECT_EQ(ai.m_fFleeHealth, -1.0f);
    // Of the flags checked here this is the only one that is on by default, so a definition has to
    // turn hunting off explicitly.
    EXPECT_EQ(ai.m_bHunt, 1);
    EXPECT_EQ(ai.m_bFlank, 0);
    EXPECT_EQ(ai.m_fCombatTimeout, 20.0f);
    EXPECT_EQ(ai.m_fInvisDuration, 0.0f);
    EXPECT_EQ(ai.m_fInvisCooldown, 0.0f);
    EXPECT_EQ(ai.m_fMaxStray, 20.0f);
    EXPECT_EQ(ai.m_fRangeMin, 5.0f);
    EXPECT_EQ(ai.m_fRangeMax, 20.0f);
    EXPECT_EQ(ai.m_fReflex, 1.0f);
    EXPECT_EQ(ai.m_fInvestigateFOV, 0.4f);
    EXPECT_EQ(ai.m_fInvestigateDOV, 15.0f);
    EXPECT_EQ(ai.m_fInvestigateTimeout, 20.0f);
    EXPECT_EQ(ai.m_fInvestigateMaxStray, 20.0f);
    EXPECT_EQ(ai.m_bGuardSniper, 0);
    EXPECT_EQ(ai.m_fGuardFOV, 0.66f);
    EXPECT_EQ(ai.m_fGuardDOV, 10.0f);
    // Without a node no line has texts, and none may start out pending or with a delay.
    for (const SAISpeechLine& line : ai.m_aSpeech) {
      EXPECT_TRUE(line.m_pLines.IsNull());
      EXPECT_FALSE(line.m_bPending);
      EXPECT_EQ(line.m_fDelay, 0.0f);
    }
    EXPECT_TRUE(ai.m_pSndCurious.IsNull() && ai.m_pSndAlerted.IsNull() && ai.m_pSndFleeing.IsNull());
  }
}

TEST_F(AISpeechTest, TheBlocksAreReadAndTheRangesClamped) {
  // The character's definition is read as the controller is made.
  TSmartPtr<CGameCharacter> guard = AddCharacter("guard");
  const CAIController& ai = *guard->GetAI();
  // Most values here differ from the defaults, for example 4 instead of 5 for the reposition
  // delay, so they show that the blocks were really read.
  EXPECT_EQ(ai.m_bCanTakeCover, 1);
  EXPECT_EQ(ai.m_fReposDelay, 4.0f);
  EXPECT_EQ(ai.m_fCombatFOV, -0.25f);
  EXPECT_EQ(ai.m_fCombatDOV, 25.0f);
  EXPECT_EQ(ai.m_fInvestigateFOV, 0.5f);
  EXPECT_EQ(ai.m_fInvestigateDOV, 15.0f);
  EXPECT_EQ(ai.m_fInvestigateTimeout, 12.0f);
  // 0.7 has no exact binary form, so it is compared with a tolerance. Neighbours such as -0.25 and
  // 0.5 are exact and can be compared directly.
  EXPECT_FLOAT_EQ(ai.m_fGuardFOV, 0.7f);
  EXPECT_EQ(ai.m_fGuardDOV, 12.0f);
  EXPECT_EQ(ai.m_bHunt, 1);
  // Read into the blocks only; the view itself stays until a task runs.
  EXPECT_EQ(ai.m_Senses.m_fViewRange, 10.0f);
  EXPECT_EQ(ai.m_Senses.m_fViewCos, 0.67f);

  TSmartPtr<CAIController> clamped = Read("clamped");
  // Minimum and maximum must come out equal, so a range can never reach its users with the minimum
  // above the maximum.
  EXPECT_EQ(clamped->m_fFireTimeMin, 2.0f);
  EXPECT_EQ(clamped->m_fFireTimeMax, 2.0f);
  EXPECT_EQ(clamped->m_fAimTimeMin, 0.5f);
  EXPECT_EQ(clamped->m_fAimTimeMax, 0.5f);
  // A text where a real belongs gives the default.
  EXPECT_EQ(clamped->m_fCombatDOV, 20.0f);
  EXPECT_EQ(Read("sniper_guard")->m_bGuardSniper, 1);
  EXPECT_EQ(Read("combat_sniper")->m_bSniper, 1);
}

TEST_F(AISpeechTest, TheLinesAndSoundsAreResolvedByName) {
  TSmartPtr<CAIController> ai = Read("guard");
  const CDBNodePtr speech = Node("/ai_tests.speech");
  // Pairs each line's index with the child node name it is resolved from and its cooldown in
  // seconds. The grenade and the two death cries cool for 2, the others for 8.
  const struct {
    u32 line;
    const char* name;
    float cooldown;
  } lines[] = {
      {kSpeechWhatWasThat, "WhatWasThat", 8},
      {kSpeechThatWasNothing, "ThatWasNothing", 8},
      {kSpeechCantSeeEnemy, "CantSeeEnemy", 8},
      {kSpeechStartFindEnemy, "StartFindEnemy", 8},
      {kSpeechCantFindEnemy, "CantFindEnemy", 8},
      {kSpeechEnemySighted, "EnemySighted", 8},
      {kSpeechEnemySightedNonAlerted, "EnemySighted_NonAlerted", 8},
      {kSpeechGrenade, "Grenade", 2},
      {kSpeechDeathCry, "DeathCry", 2},
      {kSpeechDeathCryKnowEnemy, "DeathCry_KnowEnemy", 2},
  };
  // These indices address m_aSpeech directly, so the order of the two neighbouring lines is pinned
  // by number.
  EXPECT_EQ(kSpeechCantSeeEnemy, 2u);
  EXPECT_EQ(kSpeechStartFindEnemy, 3u);
  for (const auto& entry : lines) {
    SCOPED_TRACE(entry.name);
    const SAISpeechLine& line = ai->m_aSpeech[entry.line];
    // A name without a node resolves to null on both sides and still compares equal. The two
    // checks after the loop therefore pin one line that must exist and one that must not.
    EXPECT_EQ(line.m_pLines, speech.ResolveChild(entry.name));
    // The cooldown comes out right even for a line whose node is missing, such as StartFindEnemy.
    EXPECT_EQ(line.m_fCooldown, entry.cooldown);
    EXPECT_EQ(line.m_fDelay, 0.0f);
  }
  EXPECT_TRUE(ai->m_aSpeech[kSpeechWhatWasThat].m_pLines.IsValid());
  EXPECT_TRUE(ai->m_aSpeech[kSpeechStartFindEnemy].m_pLines.IsNull());
  EXPECT_EQ(ai->m_pSndCurious, Node("/ai_tests.sounds.curious"));
  EXPECT_EQ(ai->m_pSndAlerted, Node("/ai_tests.sounds.alerted"));
  EXPECT_EQ(ai->m_pSndFleeing, Node("/ai_tests.sounds.fleeing"));
}

TEST_F(AISpeechTest, ARequestIsTakenOnlyByAnIdleLineForANewSubject) {
  TSmartPtr<CGameCharacter> speaker = Speaker();
  TSmartPtr<CGameCharacter> other = AddCharacter();
  CAIController& ai = *speaker->GetAI();
  SAISpeechLine& line = ai.m_aSpeech[kSpeechCantSeeEnemy];

  // Twice in one frame: the first request holds.
  ai.RequestSpeech(kSpeechCantSeeEnemy, speaker.Get());
  // The second request names a different subject, so it is dropped because the line is already
  // pending and not because the subject repeats.
  ai.RequestSpeech(kSpeechCantSeeEnemy, other.Get());
  EXPECT_TRUE(line.m_bPending);
  EXPECT_EQ(line.m_pSubject, CAIToken(speaker.Get()));

  // Delay 0: spoken at the next update, then 8 s of cooldown.
  EXPECT_TRUE(Shown(*speaker).empty());
  // Update returns true only when words are spoken. The 0.1 s step is not taken off the new
  // cooldown, which starts at its full 8 s.
  EXPECT_TRUE(line.Update(0.1f, speaker.Get()));
  EXPECT_EQ(Shown(*speaker), std::vector<std::u16string>{u"\"AI_TEST_CANT_SEE\""});
  EXPECT_FALSE(line.m_bPending);
  EXPECT_EQ(line.m_fCooldownLeft, 8.0f);
  // A new subject does not get past a running cooldown; the request is dropped, not queued for
  // later.
  ai.RequestSpeech(kSpeechCantSeeEnemy, other.Get());
  EXPECT_FALSE(line.m_bPending);
  // Eight steps of 1 s use up the 8 s. Each returns false, since cooling down is not speaking.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(line.Update(1.0f, speaker.Get()));
  EXPECT_LE(line.m_fCooldownLeft, 0.0f);

  // Cooled down: the same subject is still dropped, another one taken.
  ai.RequestSpeech(kSpeechCantSeeEnemy, speaker.Get());
  EXPECT_FALSE(line.m_bPending);
  ai.RequestSpeech(kSpeechCantSeeEnemy, other.Get());
  EXPECT_TRUE(line.m_bPending);
  EXPECT_EQ(line.m_pSubject, CAIToken(other.Get()));
  // With a delay of 0 even a step of no time is enough to speak.
  EXPECT_TRUE(line.Update(0.0f, speaker.Get()));

  // A null subject never counts as the same one.
  for (int i = 0; i < 2; ++i) {
    // Clearing the cooldown by hand leaves the subject as the only thing that could refuse the
    // request.
    line.m_fCooldownLeft = 0.0f;
    ai.RequestSpeech(kSpeechCantSeeEnemy, nullptr);
    EXPECT_TRUE(line.m_bPending);
    EXPECT_TRUE(line.Update(0.0f, speaker.Get()));
  }
  // Lines past the last are ignored.
  ai.RequestSpeech(kSpeechLineCount, nullptr);
}

TEST_F(AISpeechTest, ADelayedLineWaitsAndASilentLineStillCools) {
  TSmartPtr<CGameCharacter> speaker = Speaker();
  CAIController& ai = *speaker->GetAI();
  SAISpeechLine& grenade = ai.m_aSpeech[kSpeechGrenade];
  grenade.m_fDelay = 0.5f;
  ai.RequestSpeech(kSpeechGrenade, nullptr);
  // The 0.5 s delay drops to 0.2 s here and runs out in the second step, at 0.6 s in total. That
  // step still returns false; the words come with the update after the delay has run out.
  EXPECT_FALSE(grenade.Update(0.3f, speaker.Get()));
  EXPECT_FALSE(grenade.Update(0.3f, speaker.Get()));
  // The cooldown does not run while the line waits.
  EXPECT_EQ(grenade.m_fCooldownLeft, 0.0f);
  EXPECT_TRUE(grenade.Update(0.3f, speaker.Get()));
  EXPECT_EQ(grenade.m_fCooldownLeft, 2.0f);

  // No keys or no node: the cycle runs without a word.
  for (u32 index : {kSpeechThatWasNothing, kSpeechStartFindEnemy}) {
    SAISpeechLine& line = ai.m_aSpeech[index];
    ai.RequestSpeech(index, nullptr);
    EXPECT_TRUE(line.m_bPending);
    // False means only that nothing was said. The request is still consumed and the full cooldown
    // starts, so a silent line cannot stay pending forever.
    EXPECT_FALSE(line.Update(0.0f, speaker.Get()));
    EXPECT_FALSE(line.m_bPending);
    EXPECT_EQ(line.m_fCooldownLeft, 8.0f);
  }
  // The one text is the grenade warning from above; the two silent lines added nothing.
  EXPECT_EQ(Shown(*speaker).size(), 1u);
  EXPECT_TRUE(m_Platform.m_Random.m_Signed.empty());
}

TEST_F(AISpeechTest, TickingOnlyTheBusyLinesSpeaksAsTickingEveryLine) {
  // Two speakers take the same seeded requests; the second's update ticks
  // all ten lines every frame (its busy bits set before each), as the
  // controller did before it kept them. Lines, texts and draws must agree.
  TSmartPtr<CGameCharacter> fast = Speaker();
  TSmartPtr<CGameCharacter> every = Speaker();
  TSmartPtr<CGameCharacter> subject = AddCharacter();
  // Both speakers get the same delays, so some lines spend several frames waiting and the busy
  // bits must survive that wait.
  for (CGameCharacter* speaker : {fast.Get(), every.Get()}) {
    speaker->GetAI()->m_aSpeech[kSpeechGrenade].m_fDelay = 0.5f;
    speaker->GetAI()->m_aSpeech[kSpeechEnemySighted].m_fDelay = 0.25f;
  }
  // The fixed seed makes each run replay the same requests, steps and draws, so a failing frame
  // number can be reproduced.
  std::mt19937 random(515);
  // The steps range from no time at all to 3 s, which is longer than the 2 s cooldowns and ends
  // them in a single update.
  const float kSteps[] = {0.0f, 1.0f / 60.0f, 0.1f, 0.5f, 3.0f};
  u32 spoken = 0;
  for (u32 frame = 0; frame < 2000; ++frame) {
    SCOPED_TRACE(frame);
    // About one frame in four makes one to three requests; the rest only let time pass.
    const u32 requests = random() % 4 == 0 ? 1 + random() % 3 : 0;
    for (u32 i = 0; i < requests; ++i) {
      const u32 line = random() % kSpeechLineCount;
      // A null subject is never refused as a repeat, while the real one can be, so both outcomes
      // of that check occur.
      const CAIToken about = random() % 2 ? CAIToken(subject.Get()) : CAIToken(nullptr);
      fast->GetAI()->RequestSpeech(line, about);
      every->GetAI()->RequestSpeech(line, about);
    }
    const float dt = kSteps[random() % std::size(kSteps)];
    const u32 draw = static_cast<u32>(random() % 1000);
    // One draw is queued for the first speaker and the same value is queued again for the second,
    // so both pick the same key if they speak.
    m_Platform.m_Random.m_Signed = {static_cast<i32>(draw)};
    fast->GetAI()->UpdateSpeech(dt);
    const size_t drawsLeft = m_Platform.m_Random.m_Signed.size();
    m_Platform.m_Random.m_Signed = {static_cast<i32>(draw)};
    // With ten lines the mask is 1023, the lowest ten bits. It must be set again each frame
    // because the update clears the bits of resting lines.
    every->GetAI()->m_uSpeechBusy = (1u << kSpeechLineCount) - 1;
    every->GetAI()->UpdateSpeech(dt);
    ASSERT_EQ(m_Platform.m_Random.m_Signed.size(), drawsLeft);
    // An empty queue means the draw was taken, so this counts frames with speech, not single
    // lines.
    spoken += drawsLeft == 0 ? 1 : 0;
    for (u32 line = 0; line < kSpeechLineCount; ++line) {
      const SAISpeechLine& a = fast->GetAI()->m_aSpeech[line];
      const SAISpeechLine& b = every->GetAI()->m_aSpeech[line];
      // Exact equality is right even for the timers, because both speakers apply the same steps to
      // the same starting values.
      ASSERT_EQ(a.m_bPending, b.m_bPending) << line;
      ASSERT_EQ(a.m_fDelayLeft, b.m_fDelayLeft) << line;
      ASSERT_EQ(a.m_fCooldownLeft, b.m_fCooldownLeft) << line;
      ASSERT_EQ(a.m_pSubject, b.m_pSubject) << line;
      // A line that rests has no busy bit left after the update.
      if (!a.IsBusy()) {
        ASSERT_FALSE(fast->GetAI()->m_uSpeechBusy & (1u << line)) << line;
      }
    }
  }
  EXPECT_EQ(Shown(*fast), Shown(*every));
  // Guards against passing by silence: two speakers that never said anything would also agree.
  EXPECT_GT(spoken, 50u);
}

TEST_F(AISpeechTest, EveryKeyOfALineIsSpokenOverManySpeeches) {
  TSmartPtr<CGameCharacter> speaker = Speaker();
  CAIController& ai = *speaker->GetAI();
  SAISpeechLine& line = ai.m_aSpeech[kSpeechWhatWasThat];
  // The multiples leave remainders 0, 2, 1 in turn when divided by 3, so the three keys come round
  // in the order A, C, B.
  for (int i = 0; i < 50; ++i) m_Platform.m_Random.m_Signed.push_back(i * 7919);
  for (int i = 0; i < 50; ++i) {
    // Clearing the cooldown and passing a null subject lets each of the 50 requests be accepted.
    line.m_fCooldownLeft = 0.0f;
    ai.RequestSpeech(kSpeechWhatWasThat, nullptr);
    EXPECT_TRUE(line.Update(0.0f, speaker.Get()));
  }
  // One draw per speech, each shown in quotes.
  EXPECT_TRUE(m_Platform.m_Random.m_Signed.empty());
  const std::vector<std::u16string> shown = Shown(*speaker);
  ASSERT_EQ(shown.size(), 50u);
  EXPECT_EQ(std::set<std::u16string>(shown.begin(), shown.end()),
            (std::set<std::u16string>{u"\"AI_TEST_WHAT_A\"", u"\"AI_TEST_WHAT_B\"", u"\"AI_TEST_WHAT_C\""}));
  // The draw picks the key by its place: 7919 % 3 is 2.
  EXPECT_EQ(shown[0], u"\"AI_TEST_WHAT_A\"");
  EXPECT_EQ(shown[1], u"\"AI_TEST_WHAT_C\"");
}

TEST_F(AISpeechTest, TheDeathCriesAreReadAndTickedButNeverSpoken) {
  TSmartPtr<CGameCharacter> speaker = Speaker();
  CAIController& ai = *speaker->GetAI();
  for (u32 index : {kSpeechDeathCry, kSpeechDeathCryKnowEnemy}) {
    SAISpeechLine& line = ai.m_aSpeech[index];
    EXPECT_TRUE(line.m_pLines.IsValid());
    EXPECT_EQ(line.m_fCooldown, 2.0f);
    // No request is made here, so ten seconds of ticking alone must neither speak nor make the
    // line pending.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(line.Update(1.0f, speaker.Get()));
    EXPECT_FALSE(line.m_bPending);
  }
  EXPECT_TRUE(Shown(*speaker).empty());
}

TEST_F(AISpeechTest, TheGameGuardsLinesAndSoundsAreComplete) {
  // Replaces the small test definitions with the game's own data from the source tree, so an edit
  // to that data can fail this test.
  Load(VOST_SOURCE_DIR "/data/db", "ai.hxx");
  TSmartPtr<CAIController> ai = Read("game_guard");
  for (u32 index = 0; index < kSpeechLineCount; ++index) {
    SCOPED_TRACE(index);
    const CDBNodePtr& lines = ai->m_aSpeech[index].m_pLines;
    // An assertion that stops the test, since the key checks below read from this node.
    ASSERT_TRUE(lines.IsValid());
    EXPECT_GE(lines.GetParamCount(), 1u);
    EXPECT_LE(lines.GetParamCount(), 3u);
    for (u32 i = 0; i < lines.GetParamCount(); ++i) EXPECT_FALSE(lines.GetParamTextAt(i, String()).IsEmpty());
  }
  // A child added to the speech data without a matching line, or a line without its child, makes
  // the counts differ.
  EXPECT_EQ(Node("/game.speech.guard").GetChildCount(), u32(kSpeechLineCount));
  for (const CDBNodePtr* sound : {&ai->m_pSndCurious, &ai->m_pSndAlerted, &ai->m_pSndFleeing}) {
    ASSERT_TRUE(sound->IsValid());
    const String& url = (*sound)->GetString("url", String::GetEmpty());
    ASSERT_TRUE(CDBResource::IsFileURL(url)) << url.GetCStr();
    // The sound must also exist as a file on disk, so a mistyped path in the data is caught here
    // and not as silence in the game.
    EXPECT_TRUE(
        std::filesystem::exists(std::string(VOST_SOURCE_DIR) + "/data/archives/data/" + CDBResource::GetFilePath(url)))
        << url.GetCStr();
    // The fallback of 0 makes a missing volume fail in the same way as a volume set to zero.
    EXPECT_GT((*sound)->GetReal("volume", 0.0f), 0.0f);
  }
}

}  // namespace
}  // namespace vost::test

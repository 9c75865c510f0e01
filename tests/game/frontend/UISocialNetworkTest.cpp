// The social page end to end over the desktop's local game network and the
// social pages' fixture (data/social_network.txt): each page fills as the
// carousel comes to rest on it, and its rows read what the network told
// (names from its name table, the player's row, the challenges' states).

#include "../social/SocialTestSupport.h"
#include "UIDrawSupport.h"
#include "analytics/SocialNodes.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "frontend/UISocial.h"
#include "frontend/UISocialList.h"
#include "input/GameInput.h"
#include "platform/linux/GameNetworkFixture.h"
#include "platform/linux/LeaderboardsLocal.h"
#include "progress/CurrentGame.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

constexpr u16 kRight = 905;

CGameNetworkFixture Fixture() {
  CGameNetworkFixture fixture;
  String error;
  EXPECT_TRUE(fixture.Load(VOST_SOURCE_DIR "/tests/game/frontend/data/social_network.txt", error)) << error.GetCStr();
  return fixture;
}

std::string Narrow16(const StringW& text) {
  std::string out;
  for (const char16_t* c = text.GetCStr(); c && *c; ++c) out += static_cast<char>(*c);
  return out;
}

class UISocialNetworkTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    m_Network.Init(SLeaderboardsInit());
    Network();
    m_World.Node("/game").GetOrAddChild("ui");
    m_Input.AddBinding(UISocial::kActionRight, kRight, EUIImage::Count);
    m_Setup.m_pInput = &m_Input;
    m_Draw.m_pDraw = &Draw2D();
    m_Draw.m_pSetup = &m_Setup;
    m_In.m_pSetup = &m_Setup;
    m_Update.m_fDt = 1.0f / 60.0f;
    m_spSocial = UISocial::Create(*m_World.world.app);
    m_spSocial->ShowImmediately(true);
  }
  /// Enough steps for the network's answers to arrive.
  void Network() {
    for (int i = 0; i < 4; ++i) m_Network.Update(1.0f / 60.0f);
  }
  /// To the next page, at rest, the network's answer in, drawn.
  UISocialList& Next() {
    m_spSocial->OnAction(Event_Key{kRight, Event_Key::kFlagDown, 0}, m_In);
    for (int i = 0; i < 21; ++i) m_spSocial->Update(m_Update);
    Network();
    Quads([&] { m_spSocial->Draw(m_Draw); });
    return *m_spSocial->GetPage(static_cast<u32>(m_spSocial->GetCurrentIndex()));
  }
  template <typename T>
  const T& Node(UISocialList& page, u32 row) {
    return *KindCast<T>(page.GetRow(row).m_pItem->m_pNode.Get());
  }

  CLeaderboardsLocal m_Network{Fixture()};
  SSocialWorld m_World{&m_Network};
  CGameInput m_Input;
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIInputContext m_In;
  SUIUpdateContext m_Update;
  TSmartPtr<UISocial> m_spSocial;
};

TEST_F(UISocialNetworkTest, ThePagesFillFromTheNetwork) {
  ASSERT_TRUE(m_Network.IsLoggedIn());
  // The friends page asks nothing on arrival: its refresh does.
  m_spSocial->Update(m_Update);
  UISocialList& friends = *m_spSocial->GetPage(0);
  EXPECT_FALSE(friends.OnPrimaryButton());
  Network();
  Quads([&] { m_spSocial->Draw(m_Draw); });
  ASSERT_EQ(friends.GetRowCount(), 3u);
  std::vector<std::string> sides;
  for (u32 i = 0; i < 3; ++i) sides.push_back(Narrow16(UIDraw::SocialFriendTexts(Node<CDBFriend>(friends, i)).m_sSide));
  EXPECT_EQ(sides, (std::vector<std::string>{"ui_ch_challenge", "ui_ch_challenge", "ui_ch_invite"}));

  UISocialList& board = Next();
  ASSERT_EQ(board.GetRowCount(), 5u);
  std::vector<std::string> rows;
  for (u32 i = 0; i < 5; ++i) {
    const auto& score = Node<CDBLeaderboardScore>(board, i);
    const SSocialRowTexts texts = UIDraw::SocialScoreTexts(m_World.world.app, score);
    rows.push_back(Narrow16(texts.m_sRank) + " " + Narrow16(texts.m_sName) + " " + Narrow16(texts.m_sLine) +
                   (score.m_bLocalPlayer ? " local" : ""));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"#1 Ada Vance ui_floor 2", "#2 Bram Okoro ui_floor ?",
                                            "#3 Player One ui_floor 3 local", "#4 ... ui_floor ?",
                                            "#5 Cleo Marsh ui_floor ?"}));

  for (int i = 0; i < 2; ++i) Next();
  UISocialList& challenges = Next();
  ASSERT_EQ(m_spSocial->GetCurrentIndex(), m_spSocial->GetChallengesIndex());
  ASSERT_EQ(challenges.GetRowCount(), 4u);
  std::vector<bool> played;
  for (u32 i = 0; i < 4; ++i) played.push_back(challenges.GetRow(i).m_pItem->Activate(challenges, m_In));
  EXPECT_EQ(played, (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(IsChallengeGame());
  EXPECT_EQ(GetActiveChallenge(), &Node<CDBChallenge>(challenges, 0));
}

}  // namespace
}  // namespace vost::test

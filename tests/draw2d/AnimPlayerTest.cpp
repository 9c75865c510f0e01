// The UI sprite-animation players and groups, the manager's binding and
// tick, drawing a sprite, the curve view's rows and markers, and the game's
// "/game.ui.anim".

#include "AnimTestSupport.h"
#include "draw2d/AnimCurveView.h"
#include "draw2d/AnimPlayer.h"
#include "draw2d/DBDrawPlate.h"
#include "files/FileDevice.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vost::test {
namespace {

// Tests build animation nodes with the base fixture, then either bind one to a sprite player or
// list several in a group node. A group holds links as text, which become players only when the
// group is bound.
class AnimPlayers : public AnimFixture {
 protected:
  /// A sprite player bound to `anim`.
  TSmartPtr<CAnimSpritePlayer> Bound(CDB_animation* anim) {
    TSmartPtr<CAnimSpritePlayer> player = new CAnimSpritePlayer();
    // A failed bind is reported but does not end the test, because a fatal check cannot be used in
    // a function that returns a value.
    EXPECT_TRUE(player->Bind(CDBNodePtr(anim)));
    return player;
  }
  /// A group node under the root holding references to `links`.
  CDBNodePtr Group(const CDBNodePtr& parent, const char* name, std::initializer_list<const char*> links) {
    // The node goes under `parent`, which is the animations' own node in the manager test. A link
    // that leads nowhere is no error at this point; it is dropped when the group is bound.
    const CDBNodePtr group = parent.FindOrCreateChild("node", name);
    i32 n = 0;
    for (const char* link : links) {
      group.FindOrCreateChild("ui_animref", ("r" + std::to_string(n++)).c_str())->SetString("link", link);
    }
    return group;
  }
};

TEST_F(AnimPlayers, SixtyOneUpdatesReachTheLastFrameAndStop) {
  // The end is the last frame over the rate: 30 / 30 is 1 and 30 / 15 is 2. Both need the same
  // number of updates, so an update of 1/60 second moves half a frame at either rate.
  for (const auto& [fps, end] : {std::pair{30, 1.0f}, std::pair{15, 2.0f}}) {
    CDB_animation* anim = Animation(("fps" + std::to_string(fps)).c_str(), "spark", fps);
    Channel(anim, "alpha", {{0, 0}, {30, 100}});
    const TSmartPtr<CAnimSpritePlayer> player = Bound(anim);
    EXPECT_EQ(player->GetSpeed(), 1.0f);
    EXPECT_FALSE(player->IsPlaying());
    player->Update(1.0f / 60.0f);
    EXPECT_EQ(player->GetTime(), 0.0f) << "stopped players stay put";

    player->Play(true);
    // Sixty half frames add up to 30 on paper, but the rounded sum stays just below the end, so
    // frame 29 still shows and the player runs on.
    for (int i = 0; i < 60; ++i) player->Update(1.0f / 60.0f);
    EXPECT_TRUE(player->IsPlaying()) << fps;
    EXPECT_LT(player->GetTime(), end) << fps;
    EXPECT_EQ(player->GetCurrentFrame(), 29) << fps;
    // This update crosses the end. The time is then set to the end exactly, which is why equality
    // can be checked, and playing stops.
    player->Update(1.0f / 60.0f);
    EXPECT_FALSE(player->IsPlaying()) << fps;
    EXPECT_EQ(player->GetTime(), end) << fps;
    EXPECT_EQ(player->GetCurrentFrame(), 30) << fps;

    // Played again without rewinding, it stops at the next update.
    player->Play(false);
    player->Update(1.0f / 60.0f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetCurrentFrame(), 30);
  }
}

// Steps count frames and move a stopped player without starting it. Both ends clamp: 2 - 5 gives
// 0, and 1000 gives the last key's frame, 40.
TEST_F(AnimPlayers, StepStaysOnTheTimeline) {
  CDB_animation* anim = Animation("a");
  Channel(anim, "scale", {{40, 50}});
  const TSmartPtr<CAnimSpritePlayer> player = Bound(anim);
  player->Step(2);
  EXPECT_EQ(player->GetCurrentFrame(), 2);
  player->Step(-5);
  EXPECT_EQ(player->GetCurrentFrame(), 0);
  EXPECT_EQ(player->GetTime(), 0.0f);
  player->Step(1000);
  EXPECT_EQ(player->GetCurrentFrame(), 40);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AnimPlayers, NothingMovesBelowOneFramePerSecond) {
  CDB_animation* anim = Animation("still", "spark", 0);
  Channel(anim, "scale", {{10, 50}});
  const TSmartPtr<CAnimSpritePlayer> player = Bound(anim);
  player->Play(true);
  // A whole second passes, yet the time stays put because the rate is 0.
  player->Update(1.0f);
  EXPECT_EQ(player->GetTime(), 0.0f);
  EXPECT_TRUE(player->IsPlaying()) << "it never reaches an end";
  // A step divides by the rate as it stands: 5 / 0 frames a second is past
  // the end, 10 / 0, so the time is that end; the frame shown stays 0.
  player->Step(5);
  EXPECT_TRUE(std::isinf(player->GetTime()));
  EXPECT_EQ(player->GetCurrentFrame(), 0);

  // Without keys after frame 0 there is no timeline either.
  const TSmartPtr<CAnimSpritePlayer> empty = Bound(Animation("empty"));
  empty->Play(true);
  empty->Update(1.0f);
  EXPECT_EQ(empty->GetTime(), 0.0f);
}

TEST_F(AnimPlayers, ABindingNeedsAnAnimationAndItsTile) {
  // One player is reused throughout, so a refused bind must not stop a later one from succeeding.
  TSmartPtr<CAnimSpritePlayer> player = new CAnimSpritePlayer();
  EXPECT_FALSE(player->Bind(CDBNodePtr()));
  EXPECT_FALSE(player->Bind(m_Anims));
  EXPECT_EQ(player->GetName(), "");
  // The node is a proper animation, but no tile is called "nothing", so binding fails on the tile
  // alone.
  EXPECT_FALSE(player->Bind(CDBNodePtr(Animation("untiled", "nothing"))));
  EXPECT_TRUE(player->Bind(CDBNodePtr(Animation("tiled"))));
  EXPECT_EQ(player->GetTile(), m_pSpark);
  EXPECT_EQ(player->GetName(), "tiled");
}

// A player does not keep its animation alive. Each call has to cope with the node having gone,
// giving 0, an empty name or no drawing.
TEST_F(AnimPlayers, APlayerWhoseNodeIsGoneActsUnbound) {
  CDBNodePtr node = CDBNodePtr(Animation("doomed"));
  Channel(KindCast<CDB_animation>(node.GetNode()), "scale", {{10, 50}});
  const TSmartPtr<CAnimSpritePlayer> player = Bound(KindCast<CDB_animation>(node.GetNode()));
  // Halfway from the default 1 to the key's 0.5, which proves the binding worked before the node
  // is removed.
  EXPECT_FLOAT_EQ(player->GetValue(5, CAnimManager::kChannelScale).x, 0.75f);
  m_Anims.GetNode()->RemoveChild(node);
  // Removing the child drops the parent's hold, but this pointer still keeps the node alive. Only
  // after the reset is it really gone.
  node.Reset();
  EXPECT_EQ(player->GetAnimation(), nullptr);
  EXPECT_EQ(player->GetValue(5, CAnimManager::kChannelScale).x, 0.0f);
  EXPECT_EQ(player->GetName(), "");
  Begin();
  player->Draw(Draw(), Vec2{10, 10});
  player->DebugDraw(Draw(), Rect{0, 0, 100, 30});
  End();
  EXPECT_TRUE(Device().AllQuads().empty());
}

TEST_F(AnimPlayers, AGroupKeepsOnlyReferencesThatBind) {
  Animation("good");
  Animation("untiled", "missing");
  // One link is good, one names no node and one names an animation without a tile. The last two
  // are left out and the group still binds with the first.
  const CDBNodePtr node = Group(Root(), "menu", {"/anims.good", "/anims.nowhere", "/anims.untiled"});
  TSmartPtr<CAnimGroupPlayer> group = new CAnimGroupPlayer();
  ASSERT_TRUE(group->Bind(node));
  ASSERT_EQ(group->GetPlayerCount(), 1u);
  EXPECT_EQ(group->GetPlayer(0)->GetName(), "good");
  EXPECT_EQ(group->GetName(), "menu");
  // A group answers 0 itself and does not ask its players: "good" has no scale channel, so its
  // animation would evaluate to the raw default of 100.
  EXPECT_EQ(group->GetValue(0, CAnimManager::kChannelScale).x, 0.0f);

  // A group forwards to its players but never reports playing itself.
  group->Play(true);
  EXPECT_TRUE(group->GetPlayer(0)->IsPlaying());
  EXPECT_FALSE(group->IsPlaying());

  TSmartPtr<CAnimGroupPlayer> none = new CAnimGroupPlayer();
  // With no link that binds, the whole group fails, yet it has already taken the node's name. The
  // node without references fails too and leaves that name in place, so a name is no proof of a
  // successful bind.
  EXPECT_FALSE(none->Bind(Group(Root(), "broken", {"/anims.nowhere"})));
  EXPECT_FALSE(none->Bind(Root().FindOrCreateChild("node", "plain")));
  EXPECT_EQ(none->GetName(), "broken");
}

TEST_F(AnimPlayers, TheManagerBindsOneGroupPerChildAndTicksThem) {
  CDB_animation* anim = Animation("blink");
  Channel(anim, "alpha", {{0, 0}, {30, 100}});
  // Only animations at the first level: nothing to bind.
  m_spManager->Bind(m_Anims);
  EXPECT_EQ(m_spManager->GetPlayerCount(), 0u);
  // Binding a null node is allowed and adds nothing.
  m_spManager->Bind(CDBNodePtr());

  Group(m_Anims, "hud", {"/anims.blink"});
  Group(m_Anims, "empty", {"/anims.nowhere"});
  m_spManager->Bind(m_Anims);
  ASSERT_EQ(m_spManager->GetPlayerCount(), 1u);
  // The manager hands out the base player type. The cast relies on Bind having made groups only.
  auto* group = static_cast<CAnimGroupPlayer*>(m_spManager->GetPlayer(0));
  EXPECT_EQ(group->GetName(), "hud");
  group->Play(true);
  // Half a second at 30 frames a second is frame 15, reached through the manager, the group and
  // then the sprite player.
  m_spManager->Update(0.5f);
  EXPECT_EQ(group->GetPlayer(0)->GetCurrentFrame(), 15);

  m_spManager->Bind(m_Anims);
  EXPECT_EQ(m_spManager->GetPlayerCount(), 2u) << "binding again appends";
}

TEST_F(AnimPlayers, SpritesDrawCentredScaledAndTinted) {
  CDB_animation* a = Animation("big");
  // Two equal keys are needed to get double size at frame 0, where the player stands, since a lone
  // key at 0 would give the default scale.
  Channel(a, "scale", {{0, 200}, {10, 200}});
  a->SetColor4("color", Color4{1, 1, 0, 0});
  CDB_animation* b = Animation("plain");
  b->SetString("blend", "add");
  Group(Root(), "pair", {"/anims.big", "/anims.plain"});
  TSmartPtr<CAnimGroupPlayer> group = new CAnimGroupPlayer();
  ASSERT_TRUE(group->Bind(Root().ResolveChild("pair")));
  // Starting from green shows who sets the colour: the first sprite must replace it with its red
  // tint, and the second must keep that red.
  Draw().m_uColor0 = 0xff00ff00u;
  Begin();
  group->Draw(Draw(), Vec2{100, 50});
  End();
  const std::vector<Quad> quads = Device().AllQuads();
  ASSERT_EQ(quads.size(), 2u);
  // "spark" is 20 x 10 pixels; both sprites are centred on the same point.
  EXPECT_EQ(Bounds(quads[0]), (Rect{80, 40, 40, 20}));
  EXPECT_EQ(quads[0][0].color, 0xff0000ffu);
  EXPECT_EQ(Bounds(quads[1]), (Rect{90, 45, 20, 10}));
  // Without channels: the colour the previous sprite left, in this one's blend mode.
  EXPECT_EQ(quads[1][0].color, 0xff0000ffu);
  // The sprites differ in blend mode, so they arrive as two separate draws and the second can be
  // checked for its own blend word.
  ASSERT_EQ(Device().m_aDraws.size(), 2u);
  EXPECT_EQ(Device().m_aDraws[1].m_uBlendWord, CDrawBase::GetBlendWord(CDrawBase::FindBlendMode("add")));
  EXPECT_EQ(Draw().m_iBlendMode, 0) << "the plain blend mode afterwards";
}

// --- The curve view ----------------------------------------------------------------------------

TEST(SplitRectRowsTest, RowsAccumulateDownwards) {
  // Three rows share the height of 30, so each is 10 high and keeps the full width. A count of
  // zero or less gives no rows at all.
  const TArray<Rect> rows = SplitRectRows(Rect{0, 0, 100, 30}, 3);
  ASSERT_EQ(rows.GetCount(), 3u);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(rows[i], (Rect{0, 10.0f * float(i), 100, 10})) << i;
  EXPECT_EQ(SplitRectRows(Rect{0, 0, 100, 30}, 0).GetCount(), 0u);
  EXPECT_EQ(SplitRectRows(Rect{0, 0, 100, 30}, -2).GetCount(), 0u);
  // Summed, not multiplied: a third of 1 added up twice.
  const TArray<Rect> thirds = SplitRectRows(Rect{5, 0, 1, 1}, 3);
  float y = 0;
  y += 1.0f / 3.0f;
  y += 1.0f / 3.0f;
  EXPECT_EQ(thirds[2].y, y);
}

TEST_F(AnimPlayers, CurveViewMarksEachKeyInItsRow) {
  CDB_animation* anim = Animation("view");
  Channel(anim, "alpha", {{0, 0}, {10, 100}});
  // An unknown channel kind still gets a row and markers. Its key at 20 also sets the animation's
  // last frame, so the alpha key at 10 lands in the middle of the width.
  Channel(anim, "wobble", {{5, 100}, {20, 50}});
  Channel(Animation("second"), "scale", {{20, 100}});
  // A group stacks its animations downwards, each in a rectangle of the full height given.
  // "second" therefore starts at y 40, and its single row has its middle at 60.
  Group(Root(), "views", {"/anims.view", "/anims.second"});
  TSmartPtr<CAnimGroupPlayer> group = new CAnimGroupPlayer();
  ASSERT_TRUE(group->Bind(Root().ResolveChild("views")));
  Begin();
  group->DebugDraw(Draw(), Rect{0, 0, 200, 40});
  End();
  // Without a font or a flat tile only the "MM_HERO" markers show: quarter
  // turned, centred at (x + frame / last * w, middle of the row).
  std::vector<Rect> markers;
  for (const Quad& q : Device().AllQuads()) {
    EXPECT_EQ(q[0].color, 0xff007fffu);
    markers.push_back(Bounds(q));
  }
  ASSERT_EQ(markers.size(), 5u);
  // Key values play no part, only frames and rows. The view's last frame is 20, so its keys at 0,
  // 10, 5 and 20 fall at x 0, 100, 50 and 200. Two rows of 20 put the centres at y 10 and 30.
  const std::pair<float, float> centres[] = {{0, 10}, {100, 10}, {50, 30}, {200, 30}, {200, 60}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(markers[i].x + markers[i].width * 0.5f, centres[i].first) << i;
    EXPECT_FLOAT_EQ(markers[i].y + markers[i].height * 0.5f, centres[i].second) << i;
    EXPECT_NEAR(markers[i].width, 4.0f, 1e-3f) << i;
  }
}

// --- The game's animations ---------------------------------------------------------------------

TEST_F(AnimPlayers, TheGamesHudGroupPlaysTwoSpritesOfTheFrontEndPlate) {
  // The real data in the source tree is read here, so editing the game's animations or its plate
  // can fail this test.
  const std::string source = std::string(VOST_SOURCE_DIR) + "/data/db";
  CFileDevice files(source.c_str(), source.c_str());
  m_App.m_Database.SetFileSystem(&files);
  // The plate kind has to be known before the load, because the file contains a node of it.
  CDBDrawPlate::RegisterKind(m_App.m_Database);
  ASSERT_TRUE(m_App.m_Database.LoadFile("ui_anim.hxx", Root()));

  // The plate node names the packed front-end plate, which holds every tile
  // the animations draw.
  const CDBNodePtr atlas = Root().ResolveString(String("game.ui.atlas"));
  ASSERT_TRUE(atlas.IsValid());
  const std::filesystem::path frontend = std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/frontend";
  ASSERT_EQ(atlas->GetString("url", String::GetEmpty()), "file:ui/ui.plate");
  // Binary mode keeps the bytes as stored, which the search for lengths and NULs below depends on.
  std::ifstream in(frontend / "ui/ui.plate", std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being read as a function
  // declaration.
  const std::string plate((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(plate.empty());
  EXPECT_TRUE(std::filesystem::exists(frontend / atlas->GetString("texture", String::GetEmpty()).GetCStr()));

  const CDBNodePtr anims = Root().ResolveString(String("game.ui.anim"));
  for (const char* name : {"pulse", "spin"}) {
    const CDB_animation* anim = KindCast<CDB_animation>(anims.ResolveChild(name).GetNode());
    ASSERT_NE(anim, nullptr) << name;
    EXPECT_TRUE(anim->Validate());
    EXPECT_EQ(anim->GetLastFrame(), 30) << name;
    // Stored as a counted name: a u16 length with its NUL, the text, the NUL.
    const std::string box = anim->m_sBox.GetCStr();
    // The length is written low byte first and counts the NUL, so a name of five letters is stored
    // as 6, 0, the letters, 0. Searching with the length in front keeps a name from matching the
    // tail of a longer one. The zero high byte limits this to names of up to 254 characters.
    const std::string stored = std::string(1, char(box.size() + 1)) + '\0' + box + '\0';
    EXPECT_NE(plate.find(stored), std::string::npos) << box;
    // The plate was only searched as bytes, so the fixture gets a tile of each name. This must
    // come before the bind below, which refuses animations without a tile.
    AddTile(box.c_str(), {0, 0, 1, 1}, 12, 12);
  }

  m_spManager->Bind(anims);
  // "pulse" and "spin" are children too, but only the group node yields a player.
  ASSERT_EQ(m_spManager->GetPlayerCount(), 1u);
  auto* hud = static_cast<CAnimGroupPlayer*>(m_spManager->GetPlayer(0));
  EXPECT_EQ(hud->GetName(), "hud");
  ASSERT_EQ(hud->GetPlayerCount(), 2u);
  hud->Play(true);
  // Each update of 1/30 second moves one frame, so sixty are ample for a last frame of 30,
  // whatever the rounding.
  for (int i = 0; i < 60; ++i) m_spManager->Update(1.0f / 30.0f);
  EXPECT_FALSE(hud->GetPlayer(0)->IsPlaying());
  EXPECT_FALSE(hud->GetPlayer(1)->IsPlaying());
  // The frame is passed in, so these values do not depend on where playback stopped. The spin ends
  // on a full turn, which stays 6.283 and is not wrapped to 0.
  EXPECT_FLOAT_EQ(hud->GetPlayer(0)->GetValue(30, CAnimManager::kChannelScale).x, 2.0f);
  EXPECT_FLOAT_EQ(hud->GetPlayer(1)->GetValue(30, CAnimManager::kChannelRotation).x, 6.283f);
  // The file device is a local, while the database belongs to the fixture and outlives it, so the
  // pointer is cleared before the test returns.
  m_App.m_Database.SetFileSystem(nullptr);
}

}  // namespace
}  // namespace vost::test

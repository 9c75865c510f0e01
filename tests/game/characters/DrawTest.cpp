// The character in the render passes, on the boxman puppet: what each pass
// draws (a recording object in the puppet's scene and recording held items
// note the cull context and the instance block at every draw), discovery,
// the x-ray silhouette and its draw numbers, the highlight's colours,
// shimmer and blinking, the owner colour in both, PreRender; and the
// touches and contacts of the physics step.

#include <cmath>
#include <string>
#include <vector>

#include "SetupFixtures.h"
#include "ai/AIController.h"
#include "characters/UIFloatingMessages.h"
#include "items/GameEquipment.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "objects/GameObject.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "shaders/ASInstanceEnv.h"
#include "world/CollisionWorld.h"
#include "world/WorldContact.h"

namespace vost::test {
namespace {

/// What one draw saw.
struct SDraw {
  std::string m_sWhat;
  Color4 m_Tint;
  float m_fAlpha = 0.0f;
  // Kept for identity checks only: tests compare this address with the character's first or second
  // block, while the values they check come from the copies in m_Env.
  const CRefObject* m_pBlock = nullptr;
  /// The instance block's fields at the draw, when the current block is one.
  struct {
    Color4 m_GlowColour, m_MoodGlowColour, m_HighlightColour;
    u8 m_bXRay = 0;
    u8 m_uStencilRef = 0;
  } m_Env;
};
using DrawLog = std::vector<SDraw>;

// Copies the context by value at the moment of the draw, because the character puts the submit
// block back after its pass and the next draw may change the rest. A null context leaves
// everything but the name at its default.
SDraw Snapshot(const char* what, const CSGCullContext* context) {
  SDraw draw;
  draw.m_sWhat = what;
  if (!context) return draw;
  draw.m_Tint = context->m_Tint;
  draw.m_fAlpha = context->m_fAlpha;
  draw.m_pBlock = context->m_SubmitRef;
  // The cast also filters: when the current block is null or of another kind, the m_Env copies
  // keep their defaults, so a zero x-ray flag or stencil number can also mean that there was no
  // instance block.
  if (const CASInstanceEnv* env = KindCast<CASInstanceEnv>(context->m_SubmitRef)) {
    draw.m_Env.m_GlowColour = env->m_GlowColour;
    draw.m_Env.m_MoodGlowColour = env->m_MoodGlowColour;
    draw.m_Env.m_HighlightColour = env->m_HighlightColour;
    draw.m_Env.m_bXRay = env->m_bXRay;
    draw.m_Env.m_uStencilRef = env->m_uStencilRef;
  }
  return draw;
}

// Sits as a child in the puppet's scene, so it is reached only if the character actually culls
// that scene. An entry "puppet" in the log therefore stands for the body being drawn.
class CPuppetRecorder : public CSGObject {
 public:
  explicit CPuppetRecorder(DrawLog& log) : m_Log(log) {}
  void Cull(CSGCamera*, CSGCullContext* context) override { m_Log.push_back(Snapshot("puppet", context)); }
  DrawLog& m_Log;
};

// Logs its draws as "gear" and counts the calls to FollowOwner, which the PreRender test uses to
// see whether held items were moved along with their owner.
class CRecordingGear : public CGameEquipment {
 public:
  explicit CRecordingGear(DrawLog& log) : m_Log(log) {}
  void CullHeld(CSGCamera*, CSGCullContext* context) override { m_Log.push_back(Snapshot("gear", context)); }
  void FollowOwner() override { ++m_uFollows; }
  DrawLog& m_Log;
  u32 m_uFollows = 0;
};

class CRecordingWeapon : public CGameWeapon {
 public:
  explicit CRecordingWeapon(DrawLog& log) : m_Log(log) {}
  void CullHeld(CSGCamera*, CSGCullContext* context) override { m_Log.push_back(Snapshot("weapon", context)); }
  void FollowOwner() override { ++m_uFollows; }
  DrawLog& m_Log;
  u32 m_uFollows = 0;
};

/// The world's object-drawn listener, noting the objects handed to it.
class CListener : public IWorldRenderListener {
 public:
  void OnWorldRendered() override {}
  void OnObjectRendered(CWorldObject* object) override { m_aObjects.push_back(object); }
  std::vector<CWorldObject*> m_aObjects;
};

// A usable object whose usability can be switched off, so the touch test can offer a nearer object
// that must still be refused.
class CUsableObject : public CGameObject {
 public:
  bool CanBeUsed() const override { return m_bUsable; }
  bool m_bUsable = true;
};

// Joins the names in draw order with single spaces, so one string comparison checks what was
// drawn, how often and in what order. An empty log gives an empty string, which the tables use for
// "nothing drawn".
std::string Whats(const DrawLog& log) {
  std::string out;
  for (const SDraw& d : log) out += (out.empty() ? "" : " ") + d.m_sWhat;
  return out;
}

// Compares alpha first, as the initialisers are ordered: Color4 takes alpha, red, green, blue, so
// {1, 1, 0, 0} is opaque red and {1, 0, 1, 0} opaque green.
void ExpectColour(const Color4& got, const Color4& want, const char* what) {
  EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
}

constexpr i32 kEnemyFaction = 5;
constexpr i32 kPlayerFaction = 0;
constexpr Color4 kWhite{1, 1, 1, 1};

// MakeAt hangs recorders on a character, Pass runs one render pass over it, and the test then
// reads m_Log, the listener and the character's shader blocks. The context lives as long as the
// test, so a tint, alpha or mask left by one pass is still there for the next.
class DrawTest : public SetupTest {
 protected:
  DrawTest() {
    m_World->m_pRenderListener = &m_Listener;
    // With the focus at the origin, the distance of a character from the focus is simply the
    // length of its position.
    m_World->m_vFocusPoint = Vec3{};
    // Stands for the block that was current before the character drew. Tests compare against it
    // afterwards to see that the character put it back.
    m_Context.m_SubmitRef = m_WorldBlock.Get();
  }
  ~DrawTest() override {
    // The world holds a bare pointer to a member of this fixture, and members are destroyed before
    // the base class, so the pointer has to be cleared here.
    m_World->m_pRenderListener = nullptr;
    m_World->RemoveAllOfType(&CGameItem::ms_RTTI, 0);
  }

  /// A character at `position` whose puppet scene, current weapon and one
  /// equipment item record their draws.
  CSetupCharacter& MakeAt(const Vec3& position, bool player = false) {
    CSetupCharacter& made = Make(m_App.Node("/setup_tests.creature"), player);
    Place(made, position);
    made.GetPuppet()->GetScene()->AddChild(new CPuppetRecorder(m_Log));
    // Each call overwrites m_spWeapon and m_spGear, so they refer to the items of the character
    // made last. A test that makes several must read the follow counts before the next call.
    m_spWeapon = new CRecordingWeapon(m_Log);
    m_spGear = new CRecordingGear(m_Log);
    made.GetGear().m_aWeapons.Append(TSmartPtr<CGameWeapon>(m_spWeapon.Get()));
    // Index 0 is the recorder only because the character comes without weapons of its own. If the
    // creature definition gained one, the recorder would no longer be the current weapon and
    // "weapon" would drop out of the logs.
    made.GetGear().m_iCurrentWeapon = 0;
    made.GetGear().m_aEquipment.Append(TSmartPtr<CGameEquipment>(m_spGear.Get()));
    return made;
  }
  static void Place(CGameCharacter& c, const Vec3& position) {
    Matrix43 transform = kMatrix43Identity;
    // The fourth row of the matrix is the translation; the other three stay identity, so the
    // character is neither turned nor scaled.
    transform.rows[3] = position;
    c.SetTransform(transform);
    c.UpdateTransform(nullptr, 0);
  }
  /// The player at the origin, of the player's faction, to which the enemy
  /// faction is hostile.
  CSetupCharacter& MakePlayer() {
    CSetupCharacter& player = Make(m_App.Node("/setup_tests.creature"), true);
    player.SetFaction(kPlayerFaction);
    m_World->SetFactionRelation(kEnemyFaction, kPlayerFaction, kRelationHostile);
    return player;
  }
  // Clears the log first, so it holds this pass alone. The camera is null, which is enough for the
  // drawing tests; the spawner test needs a real one and calls Cull itself.
  void Pass(CGameCharacter& c, u32 mask) {
    m_Log.clear();
    m_Context.m_uiLayerMask = mask;
    c.Cull(nullptr, &m_Context);
  }

  CListener m_Listener;
  TSmartPtr<CASInstanceEnv> m_WorldBlock{new CASInstanceEnv()};
  CSGCullContext m_Context;
  DrawLog m_Log;
  TSmartPtr<CRecordingWeapon> m_spWeapon;
  TSmartPtr<CRecordingGear> m_spGear;
};

TEST_F(DrawTest, TheShadowPassDrawsOnlyFullyPresentCharactersAndNeverThePlayer) {
  struct SCase {
    float cloak, fade;
    bool player, discovered;
    const char* drawn;
  } cases[] = {
      {0.0f, 0.0f, false, true, "puppet weapon gear"},
      {0.0001f, 0.0f, false, true, "puppet weapon gear"},
      {0.0002f, 0.0f, false, true, ""},
      {0.0f, 0.5f, false, true, ""},
      {0.0f, 0.0f, false, false, ""},  // never near the focus
      {0.0f, 0.0f, true, false, ""},
  };
  for (const SCase& t : cases) {
    // Sixty units is outside the range at which a character is discovered, so the flag written by
    // hand below is not changed by the pass and decides the row. The cloak rows bracket the limit:
    // 0.0001 still counts as uncloaked, 0.0002 does not.
    CSetupCharacter& c = MakeAt({60, 0, 0}, t.player);
    c.m_fCloakShown = t.cloak;
    c.GetLook().m_fDeadFade = t.fade;
    c.GetLook().m_bDiscovered = t.discovered;
    Pass(c, CCharacterLook::kPassShadow);
    EXPECT_EQ(Whats(m_Log), t.drawn) << t.cloak << " " << t.fade << " " << t.player;
    // The shadow pass draws with the character's own first block, and the check after this loop
    // makes sure that the world's block is current again, even when nothing was drawn.
    for (const SDraw& d : m_Log) EXPECT_EQ(d.m_pBlock, c.GetLook().m_pShaderEnv.Get());
    EXPECT_EQ(m_Context.m_SubmitRef, m_WorldBlock.Get());
  }
}

TEST_F(DrawTest, TheWorldsOwnPassMasksDrawTheBodyInTheMainPassAndNotInTheLightMap) {
  // The masks the game world's render sets (a character on its own bits
  // would hide in the view and draw into the light map).
  struct SCase {
    u32 mask;
    const char* drawn;
  } cases[] = {
      {CWorldRenderer::kLayersMain, "puppet weapon gear"},
      {0x80000004u, ""},
      {0x4u, ""},
      {0x2u, "puppet weapon gear"},
  };
  // About 5.7 units from the focus, near enough to be discovered, so an empty log in this test
  // comes from the mask and not from the distance.
  CSetupCharacter& c = MakeAt({4, 0, 4});
  for (const SCase& t : cases) {
    Pass(c, t.mask);
    EXPECT_EQ(Whats(m_Log), t.drawn) << std::hex << t.mask;
  }
}

TEST_F(DrawTest, AFarCharacterIsDrawnOnlyOnceItCameNearTheFocus) {
  CSetupCharacter& c = MakeAt({60, 0, 0});
  for (u32 mask : {CCharacterLook::kPassMain, CCharacterLook::kPassXRay, CCharacterLook::kPassHighlight}) {
    Pass(c, mask);
    EXPECT_EQ(Whats(m_Log), "") << mask;
  }
  // An undiscovered character is not handed to the listener either, not even in the x-ray pass,
  // which otherwise registers it.
  EXPECT_TRUE(m_Listener.m_aObjects.empty());
  EXPECT_EQ(c.GetLook().m_bDiscovered, 0);

  // Discovery happens somewhere between 40 and 60 units and sticks: after one pass at 40 the
  // character is still drawn at 500.
  Place(c, {40, 0, 0});
  Pass(c, CCharacterLook::kPassMain);
  EXPECT_EQ(c.GetLook().m_bDiscovered, 1);
  Place(c, {500, 0, 0});
  Pass(c, CCharacterLook::kPassMain);
  EXPECT_EQ(Whats(m_Log), "puppet weapon gear");

  // Without the activity switch nobody needs discovering.
  CSetupCharacter& other = MakeAt({500, 0, 0});
  m_World->m_bActivitySwitch = false;
  Pass(other, CCharacterLook::kPassMain);
  EXPECT_EQ(Whats(m_Log), "puppet weapon gear");
  // With the switch off the character is drawn without being marked, so the flag tells only who
  // came near while the switch was on.
  EXPECT_EQ(other.GetLook().m_bDiscovered, 0);
}

TEST_F(DrawTest, TheXRayPassRegistersTheCharacterAndDrawsItsSilhouette) {
  CSetupCharacter& player = MakePlayer();
  struct SCase {
    i32 faction;
    float highlightShown;
    Color4 colour4;
  } cases[] = {
      {kEnemyFaction, 0.0f, {0.25f, 0.2f, 0.4f, 0.6f}},
      {1, 1.0f, {0.15f, 0.5f, 0.75f, 0.5f}},
      {1, 0.0f, {0.0f, 0.5f, 0.75f, 0.5f}},
  };
  // A hostile character gets alpha 0.25 and its glow colour, even with its highlight at 0. A
  // character that is not hostile gets a fixed colour at 0.15 times m_fHighlightShown, so it
  // vanishes from this pass while its highlight is hidden.
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({});
    c.SetFaction(t.faction);
    c.GetLook().m_cGlowColor = Color4{1.0f, 0.2f, 0.4f, 0.6f};
    c.GetLook().m_fHighlightShown = t.highlightShown;
    // Preset to opaque white so that the zero alpha expected below proves that the pass clears
    // this colour, and was not just its starting value.
    c.GetLook().m_pShaderEnv2->m_MoodGlowColour = Color4{1, 1, 1, 1};
    // The listener gathers objects over the whole test, so it is emptied for the count of one to
    // refer to this character.
    m_Listener.m_aObjects.clear();
    Pass(c, CCharacterLook::kPassXRay);
    ASSERT_EQ(m_Listener.m_aObjects.size(), 1u);
    EXPECT_EQ(m_Listener.m_aObjects[0], &c);
    ASSERT_EQ(Whats(m_Log), "puppet weapon gear") << t.faction;
    for (const SDraw& d : m_Log) {
      // The silhouette uses the second block, not the one of the shadow, main and highlight
      // passes, so its colours and draw number do not disturb theirs.
      EXPECT_EQ(d.m_pBlock, c.GetLook().m_pShaderEnv2.Get());
      ExpectColour(d.m_Env.m_HighlightColour, t.colour4, "colour 4");
      EXPECT_EQ(d.m_Env.m_MoodGlowColour.a, 0.0f);
      EXPECT_EQ(d.m_Env.m_bXRay, 1);
      EXPECT_NE(d.m_Env.m_uStencilRef, 0);
    }
    EXPECT_EQ(m_Context.m_SubmitRef, m_WorldBlock.Get());
  }

  // A cloaked enemy is registered but shows no silhouette; the cloaked
  // player still does.
  CSetupCharacter& cloaked = MakeAt({});
  cloaked.m_fCloakShown = 0.5f;
  player.m_fCloakShown = 0.5f;
  Pass(cloaked, CCharacterLook::kPassXRay);
  EXPECT_EQ(Whats(m_Log), "");
  Pass(player, CCharacterLook::kPassXRay);
  EXPECT_EQ(Whats(m_Log), "");  // the player's puppet has no recorder
  // As no recorder can speak for the player, its registration and the x-ray flag in its second
  // block are the evidence that the silhouette was drawn despite the cloak.
  EXPECT_EQ(m_Listener.m_aObjects.back(), &player);
  EXPECT_EQ(player.GetLook().m_pShaderEnv2->m_bXRay, 1);
}

// The HUD's palette; the friendly entry is of unit length, so a friend's
// owner colour is the entry itself.
constexpr Color4 kOwnPlayer{1, 0.2f, 0.4f, 0.8f};
constexpr Color4 kOwnFriendly{1, 0, 0.6f, 0.8f};
// No row expects this entry: a hostile character takes its own marker colour, so this one turning
// up in a result would be an error.
constexpr Color4 kOwnUnfriendly{1, 0.8f, 0.6f, 0};
constexpr UIFloatingMessages::SOwnerPalette kOwnerPalette{kOwnPlayer, kOwnFriendly, kOwnUnfriendly};
/// A hostile character's marker colour and the owner colour made of it
/// (its colour part at unit length).
constexpr Color4 kGlowMarker{1, 0.2f, 0.4f, 0.6f};
// The squared length of (0.2, 0.4, 0.6) is 0.04 + 0.16 + 0.36 = 0.56, so the colour becomes about
// (0.267, 0.535, 0.802). Alpha is not part of the length and stays 1.
const Color4 kOwnMarker{1, 0.2f / std::sqrt(0.56f), 0.4f / std::sqrt(0.56f), 0.6f / std::sqrt(0.56f)};

/// Gives `c` a floating-message list, handed the HUD's palette or not.
void GiveOwnerList(CGameCharacter& c, bool palette) {
  // The list has to exist before the palette can be set on it. Without the palette the character
  // still has a list, so those rows test the fallback to the plain colours for a list that was
  // never handed one.
  ASSERT_TRUE(UIFloatingMessages::GetOrCreate(&c, nullptr));
  if (palette) c.m_pFloatingMessages->SetOwnerPalette(kOwnerPalette);
}

TEST_F(DrawTest, TheSilhouetteTakesTheOwnerColourAtItsOwnAlpha) {
  struct SCase {
    const char* what;
    bool player;
    i32 faction;  // -1: the player itself
    bool palette;
    float highlightShown;
    Color4 colour4;
  } cases[] = {
      {"enemy", true, kEnemyFaction, true, 0.0f, {0.25f, kOwnMarker.r, kOwnMarker.g, kOwnMarker.b}},
      {"friend seen", true, 1, true, 1.0f, {0.15f, 0, 0.6f, 0.8f}},
      {"friend unseen", true, 1, true, 0.0f, {0.0f, 0, 0.6f, 0.8f}},
      {"player", true, -1, true, 1.0f, {0.15f, 0.2f, 0.4f, 0.8f}},
      {"no player", false, 1, true, 1.0f, {0.15f, 1, 1, 1}},
      {"no palette", true, kEnemyFaction, false, 0.0f, {0.25f, 0.2f, 0.4f, 0.6f}},
      {"friend, no palette", true, 1, false, 1.0f, {0.15f, 0.5f, 0.75f, 0.5f}},
  };
  for (const SCase& t : cases) {
    // Forgets the player of the previous row; otherwise the rows without a player would still be
    // judged against it.
    m_World->m_LocalPlayer.Reset();
    CGameCharacter* player = t.player ? &MakePlayer() : nullptr;
    m_World->SetFactionRelation(1, kPlayerFaction, kRelationNotHostile);
    // A negative faction picks the player itself, so such a row must also set `player`, or this
    // would dereference null.
    CGameCharacter& c = t.faction < 0 ? *player : MakeAt({});
    if (t.faction >= 0) c.SetFaction(t.faction);
    c.GetLook().m_cGlowColor = kGlowMarker;
    c.GetLook().m_fHighlightShown = t.highlightShown;
    GiveOwnerList(c, t.palette);
    m_Context.m_uiLayerMask = CCharacterLook::kPassXRay;
    // Called directly instead of through Pass, so neither discovery nor the listener plays a part.
    // The result is read from the second block, as the player has no recorder.
    c.GetLook().CullSilhouette(nullptr, &m_Context);
    ExpectColour(c.GetLook().m_pShaderEnv2->m_HighlightColour, t.colour4, t.what);
    EXPECT_EQ(c.GetLook().m_pShaderEnv2->m_MoodGlowColour.a, 0.0f) << t.what;
  }
}

TEST_F(DrawTest, TheFocusHighlightTakesTheOwnerColourAndOthersStayTransparent) {
  struct SCase {
    const char* what;
    bool player, focus;
    i32 faction;
    bool palette;
    Color4 colour4;
  } cases[] = {
      {"hostile focus", true, true, kEnemyFaction, true, kOwnMarker},
      {"friendly focus", true, true, 1, true, kOwnFriendly},
      {"focus, no player", false, true, 1, true, kWhite},
      {"not the focus", true, false, kEnemyFaction, true, {0, 0, 0, 0}},
      {"no palette", true, true, kEnemyFaction, false, {1, 1, 0, 0}},
  };
  // The owner colour needs the focus, a local player and a palette. Without the palette a hostile
  // focus falls back to plain red, without a player the colour is white, and without the focus it
  // is fully transparent although the body is still drawn.
  for (const SCase& t : cases) {
    m_World->m_LocalPlayer.Reset();
    if (t.player) MakePlayer();
    m_World->SetFactionRelation(1, kPlayerFaction, kRelationNotHostile);
    CSetupCharacter& c = MakeAt({});
    c.SetFaction(t.faction);
    c.GetLook().m_cGlowColor = kGlowMarker;
    c.GetLook().m_cAlertColor = Color4{0.5f, 1.0f, 0.5f, 0.0f};
    GiveOwnerList(c, t.palette);
    m_World->SetFocusObject(t.focus ? &c : nullptr);
    Pass(c, CCharacterLook::kPassHighlight);
    ASSERT_EQ(Whats(m_Log), "puppet weapon gear") << t.what;
    ExpectColour(m_Log[0].m_Env.m_HighlightColour, t.colour4, t.what);
    ExpectColour(m_Log[0].m_Env.m_MoodGlowColour, c.GetLook().m_cAlertColor, t.what);
  }

  // A cloak's shimmer still paints over the owner colour.
  CSetupCharacter& cloaked = MakeAt({});
  GiveOwnerList(cloaked, true);
  m_World->SetFocusObject(&cloaked);
  cloaked.m_fCloakShown = 0.9f;
  // The time is chosen so that sin(4t) is 0.5 (t is about 0.131), a point in the cycle where the
  // shimmer is visible. The expected white replaces the owner colour that the focus would
  // otherwise have.
  cloaked.GetVitals().SetStatusTimer(1, std::asin(0.5f) / 4.0f);
  Pass(cloaked, CCharacterLook::kPassHighlight);
  ASSERT_FALSE(m_Log.empty());
  ExpectColour(m_Log[0].m_Env.m_HighlightColour, kWhite, "shimmer");
}

TEST_F(DrawTest, DrawNumbersRunFromOneTo255AndRoundAgain) {
  CSetupCharacter& a = MakeAt({});
  CSetupCharacter& b = MakeAt({});
  m_Context.m_uiLayerMask = CCharacterLook::kPassXRay;
  // This first call only finds out where the count stands, so the test does not depend on its
  // starting value.
  a.GetLook().CullSilhouette(nullptr, &m_Context);
  u32 previous = a.GetLook().m_pShaderEnv2->m_uStencilRef;
  u32 wraps = 0;
  // A full round takes 255 draws, so 600 draws pass the wrap at least twice from any start.
  // Alternating two characters shows that they share one count. Zero is skipped, which is why the
  // x-ray test can expect a number other than 0.
  for (u32 i = 0; i < 600; ++i) {
    CSetupCharacter& c = i % 2 ? a : b;
    c.GetLook().CullSilhouette(nullptr, &m_Context);
    const u32 number = c.GetLook().m_pShaderEnv2->m_uStencilRef;
    EXPECT_EQ(number, previous == 255 ? 1u : previous + 1) << i;
    if (number == 1) ++wraps;
    previous = number;
  }
  EXPECT_GE(wraps, 2u);

  // The dead show no silhouette.
  a.GetPuppet()->m_bDead = true;
  // The loop above has filled the log with 601 draws, so it must be emptied before "nothing drawn"
  // can be checked.
  m_Log.clear();
  a.GetLook().CullSilhouette(nullptr, &m_Context);
  EXPECT_EQ(Whats(m_Log), "");
}

TEST_F(DrawTest, TheMainPassTintsInTheThreatGlowByItsHealthAndUnderGroundDrawsOnlyTheHeldItems) {
  CSetupCharacter& c = MakeAt({});
  c.GetLook().m_bThreatGlow = 1;
  c.GetLook().m_fThreatGlow = 0.5f;
  c.GetLook().m_fThreatHealth = 0.5f;
  c.GetLook().m_cGlowColor = Color4{1.0f, 0.2f, 0.4f, 0.8f};
  const Color4 tint{0.9f, 0.8f, 0.7f, 0.6f};
  m_Context.m_Tint = tint;
  Pass(c, CCharacterLook::kPassMain);
  ASSERT_EQ(Whats(m_Log), "puppet weapon gear");
  // The threat glow of 0.5 shows in the alpha only. The threat health of 0.5 then scales all four
  // parts for the puppet's tint: {0.5, 0.2, 0.4, 0.8} becomes {0.25, 0.1, 0.2, 0.4}. Only the
  // puppet gets that tint; weapon and context keep the caller's.
  ExpectColour(c.GetLook().m_pShaderEnv->m_GlowColour, Color4{0.5f, 0.2f, 0.4f, 0.8f}, "colour 1");
  // Colour 1 with all four components scaled by the threat health.
  ExpectColour(m_Log[0].m_Tint, Color4{0.25f, 0.1f, 0.2f, 0.4f}, "puppet");
  ExpectColour(m_Log[1].m_Tint, tint, "weapon");
  ExpectColour(m_Context.m_Tint, tint, "after");
  c.GetLook().m_fThreatHealth = 0.0f;
  Pass(c, CCharacterLook::kPassMain);
  // A tint of zero does not skip the draw: the puppet is still in the log, only with nothing of
  // its colour left.
  ExpectColour(m_Log[0].m_Tint, Color4{0, 0, 0, 0}, "puppet without threat health");
  c.GetLook().m_fThreatHealth = 1.0f;
  Pass(c, CCharacterLook::kPassMain);
  ExpectColour(m_Log[0].m_Tint, Color4{0.5f, 0.2f, 0.4f, 0.8f}, "puppet at full threat health");

  // Halfway through a submerge of 2 the puppet is left out while the held items are still drawn.
  c.GetMotion().m_fSubmergeDur = 2.0f;
  c.GetMotion().m_fSubmergeTimer = 1.0f;
  Pass(c, CCharacterLook::kPassMain);
  EXPECT_EQ(Whats(m_Log), "weapon gear");

  // A faded body draws in no pass.
  c.GetPuppet()->m_bDead = true;
  c.GetLook().m_fDeadFade = 1.0f;
  // The x-ray pass is not in this list because the dead show no silhouette there, whatever their
  // fade.
  for (u32 mask : {CCharacterLook::kPassShadow, CCharacterLook::kPassMain, CCharacterLook::kPassHighlight}) {
    Pass(c, mask);
    EXPECT_EQ(Whats(m_Log), "") << mask;
  }
}

TEST_F(DrawTest, TheHighlightShowsTheFocusObjectByItsSideAndTheAlertColour) {
  struct SCase {
    bool player, focus;
    i32 faction;
    Color4 colour4;
  } cases[] = {
      {true, true, kEnemyFaction, {1, 1, 0, 0}},  // red
      {true, true, 1, {1, 0, 1, 0}},              // green
      {false, true, kEnemyFaction, {1, 0, 1, 0}},
      {true, false, kEnemyFaction, {0, 0, 0, 0}},
  };
  // These characters have no floating-message list, so the plain colours apply: red for hostile,
  // green otherwise. The third row is green although its faction is hostile to the player's,
  // because there is no local player to be hostile to.
  for (const SCase& t : cases) {
    m_World->m_LocalPlayer.Reset();
    if (t.player) MakePlayer();
    CSetupCharacter& c = MakeAt({});
    c.SetFaction(t.faction);
    c.GetLook().m_cAlertColor = Color4{0.5f, 1.0f, 0.5f, 0.0f};
    m_World->SetFocusObject(t.focus ? &c : nullptr);
    // Set to values other than white and 1 on purpose: unlike the main pass, which gives the
    // caller's tint back, the highlight pass leaves the context at white and alpha 1.
    m_Context.m_Tint = Color4{0.5f, 0.5f, 0.5f, 0.5f};
    m_Context.m_fAlpha = 0.75f;
    Pass(c, CCharacterLook::kPassHighlight);
    ASSERT_EQ(Whats(m_Log), "puppet weapon gear");
    EXPECT_EQ(m_Log[0].m_pBlock, c.GetLook().m_pShaderEnv.Get());
    ExpectColour(m_Log[0].m_Env.m_HighlightColour, t.colour4, "colour 4");
    ExpectColour(m_Log[0].m_Env.m_MoodGlowColour, c.GetLook().m_cAlertColor, "colour 3");
    EXPECT_EQ(c.GetLook().m_fHighlightShown, 1.0f);
    ExpectColour(m_Context.m_Tint, kWhite, "tint after");
    EXPECT_EQ(m_Context.m_fAlpha, 1.0f);
  }
}

TEST_F(DrawTest, TheHighlightShimmersUnderACloakAndBlinksWhileProtected) {
  // sin(4t) = 0.5.
  const float shimmer = std::asin(0.5f) / 4.0f;
  // The respawn cloak's time, 0.5 s, when no invisibility runs: sin(2).
  const float w = std::sin(2.0f);
  // Eases the wave w, and the alpha is 0.7 + 0.25e. For w = 0.5, e is 0.75 and the alpha 0.8875,
  // as in the enemy row; for sin(2), about 0.909, e is about 0.992 and the alpha about 0.948. The
  // player's row expects 0.5 instead.
  const float e = 1.0f - (1.0f - w) * (1.0f - w);
  struct SCase {
    const char* what;
    bool player;
    float cloak;
    u32 status;
    float time;
    float colour4Alpha, alpha;
  } cases[] = {
      {"enemy", false, 0.9f, 1, shimmer, 1.0f, 0.8875f},
      {"player", true, 0.9f, 1, shimmer, 1.0f, 0.5f},
      {"respawn", false, 0.9f, 6, 0.5f, 1.0f, 0.7f + 0.25f * e},
      // Status 2 blinks: fraction of 3t below 0.5 hides, else shows.
      {"blink off", false, 0.0f, 2, 0.1f, 0.0f, 0.0f},
      {"blink on", false, 0.0f, 2, 0.2f, 0.0f, 1.0f},
  };
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({}, t.player);
    c.m_fCloakShown = t.cloak;
    c.GetVitals().SetStatusTimer(t.status, t.time);
    Pass(c, CCharacterLook::kPassHighlight);
    // The blink rows give 3 * 0.1 = 0.3, hidden, and 3 * 0.2 = 0.6, shown. A hidden character is
    // not drawn at alpha 0 but skipped, and m_fHighlightShown drops to 0, which also takes the
    // silhouette from one who is not hostile.
    if (t.alpha <= 0.0f) {
      EXPECT_EQ(Whats(m_Log), "") << t.what;
      EXPECT_EQ(c.GetLook().m_fHighlightShown, 0.0f) << t.what;
    } else {
      ASSERT_EQ(Whats(m_Log), "puppet weapon gear") << t.what;
      EXPECT_NEAR(m_Log[0].m_fAlpha, t.alpha, 1e-5f) << t.what;
      EXPECT_NEAR(m_Log[0].m_Env.m_HighlightColour.a, t.colour4Alpha, 1e-5f) << t.what;
      EXPECT_EQ(c.GetLook().m_fHighlightShown, 1.0f) << t.what;
    }
    EXPECT_EQ(m_Context.m_fAlpha, 1.0f);
  }
}

TEST_F(DrawTest, FreezingTintsInIceAndADyingBodyFadesItsHighlight) {
  CSetupCharacter& c = MakeAt({});
  c.GetVitals().SetAfflictionTimer(4, 1.0f);
  Pass(c, CCharacterLook::kPassHighlight);
  ASSERT_FALSE(m_Log.empty());
  // Freezing halves red alone, which leaves a cyan cast, and the tint is put back to white after
  // the pass.
  ExpectColour(m_Log[0].m_Tint, Color4{1, 0.5f, 1, 1}, "ice");
  ExpectColour(m_Context.m_Tint, kWhite, "after");

  CSetupCharacter& dying = MakeAt({});
  m_World->SetFocusObject(&dying);  // green at alpha 1, no player
  dying.GetPuppet()->m_bDead = true;
  dying.GetLook().m_fDeadFade = 0.25f;
  m_Context.m_fAlpha = 1.0f;
  Pass(dying, CCharacterLook::kPassHighlight);
  ASSERT_FALSE(m_Log.empty());
  // The fade runs from 0, fully there, to 1, gone, so 0.25 leaves 1 - 0.25 = 0.75. It scales both
  // the draw's alpha and that of the highlight colour.
  EXPECT_NEAR(m_Log[0].m_fAlpha, 0.75f, 1e-6f);
  EXPECT_NEAR(m_Log[0].m_Env.m_HighlightColour.a, 0.75f, 1e-6f);
}

TEST_F(DrawTest, TheHighlightPassMarksTheSpawnerSeenOnceItsOwnerIsInView) {
  CSetupCharacter& c = MakeAt({});
  // The character is made its own spawner's owner, so culling it is what brings the owner into
  // view.
  c.m_Spawner.m_Owner = &c;
  auto camera = [](const Vec3& target) {
    TSmartPtr<CSGCamera> made(new CSGCamera());
    made->LookAtUp(Vec3{0, 2, 10}, target, Vec3{0, 1, 0});
    made->UpdateTransformRoot(nullptr, 0);
    return made;
  };
  // Both cameras stand at (0, 2, 10). This one looks along +z, away from the character at the
  // origin, and the other looks straight at it.
  const TSmartPtr<CSGCamera> away = camera({0, 2, 20});
  const TSmartPtr<CSGCamera> toward = camera({0, 0, 0});
  m_Context.m_uiLayerMask = CCharacterLook::kPassMain;
  c.Cull(toward.Get(), &m_Context);
  EXPECT_FALSE(c.m_Spawner.m_bActive) << "only the highlight pass looks";
  m_Context.m_uiLayerMask = CCharacterLook::kPassHighlight;
  c.Cull(away.Get(), &m_Context);
  // A null camera cannot see anything, so it must leave the spawner unmarked instead of counting
  // as a view of everything.
  c.Cull(nullptr, &m_Context);
  EXPECT_FALSE(c.m_Spawner.m_bActive);
  c.Cull(toward.Get(), &m_Context);
  EXPECT_TRUE(c.m_Spawner.m_bActive);
  c.Cull(away.Get(), &m_Context);
  EXPECT_TRUE(c.m_Spawner.m_bActive) << "never cleared here";
}

TEST_F(DrawTest, PreRenderPlacesTheHeldItemsAppliesThePushAndWidensALiveAIsBounds) {
  CSetupCharacter& c = MakeAt({1, 0, 1});
  c.GetMotion().m_vContactPush = Vec3{0.5f, 0, 0};
  c.GetMotion().m_bContactPushPending = 1;
  // A dormant character skips PreRender altogether: the push stays pending for later and the held
  // items are not moved.
  c.m_bDormant = 1;
  c.PreRender();
  EXPECT_EQ(c.GetMotion().m_bContactPushPending, 1);
  EXPECT_EQ(m_spWeapon->m_uFollows, 0u);

  c.m_bDormant = 0;
  c.PreRender();
  // The push is applied once, taking x from 1 to 1.5, and then both the vector and the flag are
  // cleared, so a second PreRender cannot move the character again.
  EXPECT_EQ(c.GetMotion().m_bContactPushPending, 0);
  EXPECT_NEAR(c.GetPosition().x, 1.5f, 1e-6f);
  EXPECT_EQ(c.GetMotion().m_vContactPush, Vec3{});
  EXPECT_EQ(m_spWeapon->m_uFollows, 1u);
  EXPECT_EQ(m_spGear->m_uFollows, 1u);

  CSGSpatialBlock& spatial = *c.GetSpatial();
  const float radius = spatial.m_Local.m_Sphere.m_fRadius;
  // The bounds must start out smaller than the view range, or the widening below could not be told
  // from no change.
  ASSERT_LT(radius, 30.0f);
  c.SetAI(CAIController::Create(&c));
  ASSERT_TRUE(c.GetAI());
  c.GetAI()->m_Senses.m_fViewRange = 30.0f;
  c.PreRender();
  EXPECT_EQ(spatial.m_Local.m_Sphere.m_fRadius, 30.0f);
  EXPECT_EQ(spatial.m_World.m_Sphere.m_fRadius, 30.0f);
  // The world sphere has to be brought up to date together with the local one; its centre is the
  // local centre taken through the world transform.
  const Vec3 centre = spatial.m_World.m_Transform.TransformPoint(spatial.m_Local.m_Sphere.m_vCentre);
  EXPECT_EQ(spatial.m_World.m_Sphere.m_vCentre, centre);

  // The view range never shrinks the bounds, and the dead keep theirs.
  c.GetAI()->m_Senses.m_fViewRange = 5.0f;
  c.PreRender();
  EXPECT_EQ(spatial.m_Local.m_Sphere.m_fRadius, 30.0f);
  // A range of 50 would widen the bounds of a living character, so the radius staying at 30 shows
  // that death alone stops it.
  c.GetAI()->m_Senses.m_fViewRange = 50.0f;
  c.GetPuppet()->m_bDead = true;
  c.PreRender();
  EXPECT_EQ(spatial.m_Local.m_Sphere.m_fRadius, 30.0f);
  c.SetAI(nullptr);
}

TEST_F(DrawTest, SightPointGlowColourAndHostility) {
  CSetupCharacter& c = MakeAt({1, 2, 3});
  c.GetMotion().m_fHitHeight = 2.0f;
  c.GetMotion().m_fHitHeightCrouch = 1.0f;
  // The sight point lies at 0.8 of the hit height: 0.8 * 2 = 1.6 standing and 0.8 * 1 = 0.8
  // crouched. The body below is dead while still crouched, and its point drops to 0.16, a fifth of
  // the crouched value.
  EXPECT_EQ(c.GetMotion().GetSightPoint(), (Vec3{1, 2 + 1.6f, 3}));
  c.GetPuppet()->m_fStanceTarget = 0.0f;
  ASSERT_TRUE(c.GetPuppet()->IsCrouched(true));
  EXPECT_EQ(c.GetMotion().GetSightPoint(), (Vec3{1, 2 + 0.8f, 3}));
  c.GetPuppet()->m_bDead = true;
  EXPECT_NEAR(c.GetMotion().GetSightPoint().y, 2 + 0.16f, 1e-6f);
  c.GetLook().m_cGlowColor = Color4{0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(c.GetLook().GetGlowColor(), c.GetLook().m_cGlowColor);

  CSetupCharacter& other = MakeAt({});
  c.SetFaction(2);
  other.SetFaction(3);
  m_World->SetFactionRelation(2, 3, kRelationNotHostile);
  m_World->SetFactionRelation(3, 2, kRelationNotHostile);
  EXPECT_FALSE(c.IsHostileTo(nullptr));
  EXPECT_FALSE(c.IsHostileTo(&other));
  m_World->SetFactionRelation(2, 3, kRelationHostile);
  EXPECT_TRUE(c.IsHostileTo(&other));
  // Relations have a direction: faction 2 being hostile to 3 makes `c` hostile to `other` but not
  // the reverse. A null target is never hostile.
  EXPECT_FALSE(other.IsHostileTo(&c));
  other.SetFaction(9);  // no faction
  EXPECT_TRUE(c.IsHostileTo(&other));
}

TEST_F(DrawTest, TouchesKeepTheNearerItemAndTheNearerUsableObject) {
  CSetupCharacter& c = MakeAt({});
  // Makes a key item on the x axis. As the character stands at the origin, x is also the distance
  // that the touches compare.
  auto item = [&](float x) {
    CWorldLocator at = Locator("", Vec3{x, 0, 0}, CDBNodePtr());
    CDBNodePtr def = m_App.Node("/game.item.key");
    CGameItem* made = KindCast<CGameItem>(m_World->CreateObject(def, &at, CWorld::kNewId, 0));
    EXPECT_TRUE(made);
    return made;
  };
  CGameItem* near = item(1.0f);
  CGameItem* far = item(2.0f);
  // The order far, near, far checks both sides: a nearer item replaces the one held, and a farther
  // one does not.
  c.OnTouch(far);
  EXPECT_EQ(c.GetGear().m_pTouchItem.Get(), far);
  c.OnTouch(near);
  EXPECT_EQ(c.GetGear().m_pTouchItem.Get(), near);
  c.OnTouch(far);
  EXPECT_EQ(c.GetGear().m_pTouchItem.Get(), near);
  // Nearer than both others but not to be picked up, so it must become neither the touched item
  // nor the touched object.
  CGameItem* fixed = item(0.5f);
  fixed->m_bPickup = false;
  c.OnTouch(fixed);
  EXPECT_EQ(c.GetGear().m_pTouchItem.Get(), near);
  EXPECT_EQ(c.GetGear().m_pTouchObject.Get(), nullptr);

  TSmartPtr<CUsableObject> a(new CUsableObject());
  TSmartPtr<CUsableObject> b(new CUsableObject());
  TSmartPtr<CUsableObject> idle(new CUsableObject());
  // Distance is taken from m_vCenter, so these objects need no place in the world: `a` is at 3,
  // `b` at 1 and `idle`, the nearest but unusable, at 0.5.
  a->m_vCenter = Vec3{0, 0, 3};
  b->m_vCenter = Vec3{0, 0, 1};
  idle->m_vCenter = Vec3{0, 0, 0.5f};
  idle->m_bUsable = false;
  c.OnTouch(a.Get());
  c.OnTouch(b.Get());
  c.OnTouch(a.Get());
  c.OnTouch(idle.Get());
  EXPECT_EQ(c.GetGear().m_pTouchObject.Get(), b.Get());
  // Items and usable objects are remembered separately, so touching objects leaves the nearest
  // item in place.
  EXPECT_EQ(c.GetGear().m_pTouchItem.Get(), near);
}

/// A contact as the world hands it to `self`, the other party `other`
/// (null: the level), with the normal pointing at `self`.
struct SContactFor {
  // `selfIsB` only changes which slot each party fills, not the normal, so the caller must pass
  // one that points at `self` in either case.
  SContactFor(CWorldObject* self, CWorldObject* other, const Vec3& normal, float depth, bool selfIsB = false) {
    m_Contact.m_vNormal = normal;
    m_Contact.m_fDepth = depth;
    // Points into this same struct, so a copy would still refer to the contact of the original.
    // Build one per contact and keep it alive through the OnContact call.
    m_World.m_pContact = &m_Contact;
    (selfIsB ? m_World.m_PartyB : m_World.m_PartyA).m_pObject = self;
    (selfIsB ? m_World.m_PartyA : m_World.m_PartyB).m_pObject = other;
  }
  SCollisionContact m_Contact;
  SWorldContact m_World;
};

/// Puts the character at `to` as if this tick's move came from `from`.
void Moved(CGameCharacter& c, const Vec3& from, const Vec3& to) {
  Matrix43 transform = kMatrix43Identity;
  transform.rows[3] = to;
  c.SetTransform(transform);
  c.UpdateTransform(nullptr, 0);
  // The contact code takes this tick's motion as the current position minus this one, so `to`
  // minus `from` decides whether the character is walking into the contact or away from it.
  c.GetMotion().m_vPrevPosition = from;
}

void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST_F(DrawTest, CharactersWalkingIntoEachOtherEachStepBackAlongTheirOwnMotion) {
  CSetupCharacter& a = MakeAt({});
  CSetupCharacter& b = MakeAt({});
  Moved(a, {0, 0, 0}, {1, 0, 1});
  Moved(b, {3, 0, 0}, {1.5f, 0, 0.5f});
  a.GetMotion().m_vVelocity = Vec3{4, 0, 4};
  b.GetMotion().m_vVelocity = Vec3{-6, 0, 2};
  const Vec3 n{-1, 0, 0};  // from b towards a
  SContactFor forA(&a, &b, n, 0.5f);
  SContactFor forB(&b, &a, -n, 0.5f, true);
  a.OnContact(forA.m_World);
  b.OnContact(forB.m_World);
  // a: m = (1, 0, 1), d = -1, back by 1 along m; b: m = (-1.5, 0, 0.5), d = -1.5.
  const float r = 1.0f / std::sqrt(2.0f);
  // Each steps back along its own motion by the part of it that went into the other, whatever the
  // contact's depth: `a` goes back 1 along (1, 0, 1) / 1.414 and ends at about (0.293, 0, 0.293).
  ExpectNear(a.GetPosition(), Vec3{1 - r, 0, 1 - r}, "a");
  const float lb = std::sqrt(2.5f);
  // For `b`, the length of the motion is about 1.581, so going back 1.5 ends at about (2.923, 0,
  // 0.026). That `a` has already moved does not matter.
  ExpectNear(b.GetPosition(), Vec3{1.5f + 1.5f * 1.5f / lb, 0, 0.5f - 1.5f * 0.5f / lb}, "b");
  EXPECT_EQ(a.GetMotion().m_vVelocity, (Vec3{4, 0, 4}));
  EXPECT_EQ(b.GetMotion().m_vVelocity, (Vec3{-6, 0, 2}));
  EXPECT_EQ(a.GetMotion().m_vContactPush, Vec3{});
  // The position is corrected at once and the push stays zero, yet the pending flag is set.
  // Velocities are left alone, unlike at a wall.
  EXPECT_EQ(a.GetMotion().m_bContactPushPending, 1);

  // Moving away, or against one in its respawn cloak: ignored entirely.
  CSetupCharacter& c = MakeAt({});
  Moved(c, {2, 0, 0}, {3, 0, 0});
  // The motion (1, 0, 0) and the normal point the same way, so the character is already leaving
  // and neither position nor flag may change.
  SContactFor away(&c, &a, Vec3{1, 0, 0}, 0.5f);
  c.OnContact(away.m_World);
  EXPECT_EQ(c.GetPosition(), (Vec3{3, 0, 0}));
  EXPECT_EQ(c.GetMotion().m_bContactPushPending, 0);
  a.GetVitals().SetStatusTimer(CGameCharacter::kStatusRespawnCloak, 1.0f);
  // Here the normal does oppose the motion, so only the other's respawn cloak can be the reason
  // for ignoring the contact.
  SContactFor cloaked(&c, &a, Vec3{-1, 0, 0}, 0.5f);
  c.OnContact(cloaked.m_World);
  EXPECT_EQ(c.GetPosition(), (Vec3{3, 0, 0}));
  EXPECT_EQ(c.GetMotion().m_bContactPushPending, 0);
}

TEST_F(DrawTest, WallContactsGatherOnePushAndTakeTheVelocityAlongTheNormal) {
  CSetupCharacter& c = MakeAt({});
  Moved(c, {0, 0, 0}, {1, 0, 0});
  c.GetMotion().m_vVelocity = Vec3{3, 1, 2};
  const Vec3 n{-1, 0, 0};
  SContactFor wall(&c, nullptr, n, 0.2f);
  c.OnContact(wall.m_World);
  // The same contact a second time adds nothing, as the push already reaches 0.2 along that
  // normal. Adding blindly would throw the character back 0.4.
  c.OnContact(wall.m_World);
  ExpectNear(c.GetMotion().m_vContactPush, Vec3{-0.2f, 0, 0}, "push once");
  // The velocity (3, 1, 2) loses just its part along the normal, the 3 into the wall; sliding
  // along the wall and falling go on.
  EXPECT_EQ(c.GetMotion().m_vVelocity, (Vec3{0, 1, 2}));
  EXPECT_EQ(c.GetMotion().m_bContactPushPending, 1);
  EXPECT_EQ(c.GetPosition(), (Vec3{1, 0, 0}));  // moved by the next update or drawing

  // A second wall adds what the first does not cover.
  SContactFor corner(&c, nullptr, Vec3{0, 0, -1}, 0.3f);
  c.OnContact(corner.m_World);
  ExpectNear(c.GetMotion().m_vContactPush, Vec3{-0.2f, 0, -0.3f}, "corner");
  c.PreRender();
  // PreRender applies the gathered push in one go: (1, 0, 0) plus (-0.2, 0, -0.3).
  ExpectNear(c.GetPosition(), Vec3{0.8f, 0, -0.3f}, "pushed");

  CSetupCharacter& dead = MakeAt({});
  Moved(dead, {0, 0, 0}, {1, 0, 0});
  // The same kind of move into a wall as above, so death is what keeps the push from being
  // gathered.
  dead.GetPuppet()->m_bDead = true;
  dead.OnContact(wall.m_World);
  EXPECT_EQ(dead.GetMotion().m_bContactPushPending, 0);
  EXPECT_EQ(dead.GetMotion().m_vContactPush, Vec3{});
}

}  // namespace
}  // namespace vost::test

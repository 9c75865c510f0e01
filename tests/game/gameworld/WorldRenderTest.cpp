// The world's frame on a recording device: the targets the first frame
// makes by tier and the frame a device without targets cuts short, the
// order of the passes with their targets, layer masks, cameras and the
// depth-only override, the lamp and the light colour, the 3D drawers'
// brackets, the render listener, the backdrop around the eye, and the light
// map's scale, snapping, camera and texture matrix.

#include "../../render/RenderTestSupport.h"
#include "../../render/TargetTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "draw2d/Draw2D.h"
#include "draw2d/Draw3D.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "gameworld/BareServices.h"
#include "gameworld/GameWorld.h"
#include "render/RenderScale.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatialBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

/// The degrees-to-radians factor of the cameras.
constexpr float kRadians = 3.1415f / 180.0f;

// One log for the device, the culled objects and the listener, so their entries stand in the order
// in which things happened. It lives as long as the program, and the fixture empties it for each
// test.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Lower case without a prefix: the mask 0x80000004 reads "80000004" in the log.
std::string Hex(u32 value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%x", value);
  return text;
}

/// Says who a target or camera is; the fixture fills it in.
struct SNames {
  CGameWorld* m_pWorld = nullptr;
  CSGCamera* m_pView = nullptr;
  IRenderTarget* m_pMain = nullptr;

  // The null checks are needed because the world's targets are null until its first frame has made
  // them, and a null target would otherwise be called "shadow". The world is dereferenced in any
  // case, so it must be set before the device binds anything.
  std::string Target(IRenderTarget* target) const {
    const CWorldRenderEnv& env = *m_pWorld->m_spRenderEnv;
    if (target && target == env.m_spShadowTarget.Get()) return "shadow";
    if (target && target == env.m_spLightMapTarget.Get()) return "lightmap";
    if (target && target == g_spScaledTarget.Get()) return "scaled";
    if (target == m_pMain) return "main";
    return "other";
  }
  // The view camera is asked first; the two cameras the renderer owns may still be null, hence the
  // checks.
  std::string Camera(CSGCamera* camera) const {
    if (camera == m_pView) return "view";
    if (camera && camera == m_pWorld->m_spRenderEnv->m_spShadowCamera.Get()) return "shadowcam";
    if (camera && camera == m_pWorld->m_Renderer.m_spLightMapCamera.Get()) return "overhead";
    return "othercam";
  }
};

// Shared with the device and the recorders, which the fixture has no other way to reach. It is
// filled at the end of the fixture's constructor and emptied in its destructor.
SNames& Names() {
  static SNames names;
  return names;
}

/// Notes binds (with the clear colour of the light map), scaled-target
/// draws, the late queue's flushes with the world's layer mask, and the 3D
/// drawers' vertex locks and unlocks: their begins and ends.
/// The services of the test under way, so that the device tells their 3D
/// drawers apart; null between tests.
IGameServices*& Services() {
  static IGameServices* services = nullptr;
  return services;
}

class CPassDevice : public TTargetDevice<CRecordingDevice> {
 public:
  // Can be switched so that the light map test covers both directions of the texture's vertical
  // axis.
  bool IsTargetOriginBottomLeft() override { return m_bBottomLeft; }
  // Notes the bind before passing it on. The clear colour is copied at this moment, so what is
  // recorded is the colour in force when the light map is bound.
  IRenderTarget* SetRenderTarget(IRenderTarget* target, bool color, bool depth) override {
    const std::string name = Names().Target(target);
    if (name == "lightmap") m_aLightMapClears.push_back(m_ClearColor);
    Log().push_back("bind " + name);
    return TTargetDevice::SetRenderTarget(target, color, depth);
  }
  void DrawTarget(IRenderTarget* source, CShader* shader) override {
    Log().push_back("draw " + Names().Target(source));
    TTargetDevice::DrawTarget(source, shader);
  }
  // The mask is the one the world's cull context holds at the time of the flush, which tells the
  // three late flushes of a frame apart.
  void FlushQueue2(u32 flags) override {
    Log().push_back("late " + Hex(Names().m_pWorld->GetCullContext().m_uiLayerMask));
    TTargetDevice::FlushQueue2(flags);
  }
  // Only the streams of the four 3D drawers are noted. Other vertex buffers, such as that of the
  // light map's 2D canvas, give -1 and pass through silently.
  void* LockVertexBuffer(CVertexStream& stream, u32 first, u32 count) override {
    if (const int drawer = Drawer(stream); drawer >= 0) Log().push_back("begin " + std::to_string(drawer));
    return TTargetDevice::LockVertexBuffer(stream, first, count);
  }
  void UnlockVertexBuffer(CVertexStream& stream, u32 count) override {
    if (const int drawer = Drawer(stream); drawer >= 0) Log().push_back("end " + std::to_string(drawer));
    TTargetDevice::UnlockVertexBuffer(stream, count);
  }

  bool m_bBottomLeft = true;
  std::vector<Color4> m_aLightMapClears;

 private:
  // Recognises a drawer by the address of its vertex stream. With no services set the loop does
  // not run and the answer is -1.
  static int Drawer(const CVertexStream& stream) {
    const IGameServices* services = Services();
    for (u32 i = 0; services && i < IGameServices::kDraw3DCount; ++i) {
      if (services->GetDraw3D(i) && &services->GetDraw3D(i)->m_VertexStream == &stream) return static_cast<int>(i);
    }
    return -1;
  }
};

/// A scene object that notes every cull: its name, the layer mask, the
/// depth-only override when set, and the camera; the backdrop also its
/// world position.
class CCullRecorder : public CSGSpatial {
 public:
  explicit CCullRecorder(const char* name, bool where = false) : m_sName(name), m_bWhere(where) {}
  // Does not call the base class: the object only writes its line and draws nothing. In the shadow
  // pass, for example, that line is "scene 2 depth shadowcam".
  void Cull(CSGCamera* camera, CSGCullContext* context) override {
    std::string line = m_sName + " " + Hex(context->m_uiLayerMask);
    if (CRenderDevice::Get()->GetShaderOverride()) line += " depth";
    line += " " + Names().Camera(camera);
    // Takes the world transform, not the local one, so the line shows where the object stands at
    // the time of the cull: " at 0 10 -10" for the default camera's eye.
    if (m_bWhere) {
      const Vec3& at = m_Spatial.m_World.m_Transform.Translation();
      char text[64];
      std::snprintf(text, sizeof(text), " at %g %g %g", at.x, at.y, at.z);
      line += text;
    }
    Log().push_back(line);
  }

  std::string m_sName;
  bool m_bWhere;
};

/// Notes the objects handed on and the end of the pass, with the mask.
class CNotingListener : public IWorldRenderListener {
 public:
  explicit CNotingListener(CGameWorld& world) : m_World(world) {}
  // The mask shows between which passes the call comes.
  void OnWorldRendered() override { Log().push_back("rendered " + Hex(m_World.GetCullContext().m_uiLayerMask)); }
  // Tells three cases apart: a registered object by its name, an object nobody registered as
  // "unnamed", and a null pointer as "null".
  void OnObjectRendered(CWorldObject* object) override {
    std::string name = object ? "unnamed" : "null";
    for (const auto& [known, called] : m_aNames) {
      if (known == object) name = called;
    }
    Log().push_back("object " + name);
  }

  std::vector<std::pair<CWorldObject*, std::string>> m_aNames;

 private:
  CGameWorld& m_World;
};

/// Answers the developer's shadow-view key (75) while asked to.
class CKeyPlatform : public CTargetPlatform {
 public:
  bool IsKeyDown(u32 key) override { return m_bShadowView && key == 75; }
  bool m_bShadowView = false;
};

/// What a render reaches of the application: the four 3D drawers as the
/// game sets them up (the last two test depth without writing it, the last
/// passing on greater depths), a canvas for the light blobs and the
/// platform's keys.
class CRenderServices : public CBareServices {
 public:
  // The drawers are made here but not initialised; the fixture does that once it has the tiles.
  // The services make themselves known to the device last, when all four drawers exist.
  explicit CRenderServices(CPlatform& platform) : m_rPlatform(platform) {
    for (u32 i = 0; i < kDraw3DCount; ++i) {
      m_aspDraw3D[i] = new CDraw3D();
      m_apDraw3D[i] = m_aspDraw3D[i].Get();
    }
    m_aspDraw3D[2]->SetDepthMode(true, false, false);
    m_aspDraw3D[3]->SetDepthMode(true, false, true);
    Services() = this;
  }
  // Runs before the members are destroyed, so the device can no longer reach drawers that are
  // about to go.
  ~CRenderServices() override { Services() = nullptr; }
  // Stands in for the game's canvas factory. The screen size is applied after the initialisation,
  // and a test reads it back as 1024 by 1024.
  TSmartPtr<CDraw2D> CreateDraw2D(const Rect& screen, bool yDown, u32 quads) override {
    TSmartPtr<CDraw2D> draw(new CDraw2D(quads, yDown, 1.0f, 1.0f));
    draw->Init(nullptr, nullptr, false);
    draw->SetScreenSize(screen, false);
    return draw;
  }
  // Passes the key on to the platform, where CKeyPlatform can claim that the developer's key is
  // held.
  bool ReadButton(u32 code) override { return m_rPlatform.IsKeyDown(code); }

 private:
  CPlatform& m_rPlatform;
  TSmartPtr<CDraw3D> m_aspDraw3D[kDraw3DCount];
};

// Skips Load altogether: an empty group serves as both the scene root and the scene group, and
// tests put their recorders into it.
class CRenderTestWorld : public CGameWorld {
 public:
  explicit CRenderTestWorld(IGameServices& services) : CGameWorld(services) {
    m_spSceneRoot = new CSGGroup();
    m_pSceneGroup = m_spSceneRoot.Get();
  }
  void Add(CSGObject* object) { m_spSceneRoot->AddChild(object); }
};

class WorldRenderTest : public ::testing::Test {
 protected:
  // The render device is set before the services, the drawers and the world are made, since these
  // may ask for it.
  WorldRenderTest() {
    m_spDevice = std::make_unique<CPassDevice>();
    CRenderDevice::Set(m_spDevice.get());
    m_Platform.m_pMain = &m_Main;
    m_spServices = std::make_unique<CRenderServices>(m_Platform);
    // A tile lets the drawers open their vertex buffers: begins and ends
    // reach the device.
    m_spTiles = new CTileMap(false);
    m_spTiles->AddTile("tile", new CPlateTile());
    for (u32 i = 0; i < IGameServices::kDraw3DCount; ++i)
      m_spServices->GetDraw3D(i)->Init(nullptr, m_spTiles.Get(), false);

    world = new CRenderTestWorld(*m_spServices);
    // The sizes a load would choose for the higher tier. Nothing is loaded here, so they have to
    // be set by hand before the first frame makes the targets.
    world->m_spRenderEnv->m_iShadowMapSize = 1024;
    world->m_spRenderEnv->m_iLightMapSize = 256;
    world->Add(new CCullRecorder("scene"));
    camera = Camera({0, 10, -10}, {0, 0, 0});
    // Comes last because it needs the world and the camera. The log is cleared after it, so that a
    // test sees nothing of the setup.
    Names() = {world.Get(), camera.Get(), &m_Main};
    Log().clear();
  }
  ~WorldRenderTest() override {
    // The render scale and the scaled target are globals and would reach into the next test if
    // they were left as they are. The target is released while the device is still set.
    g_fRenderScale = 1.0f;
    g_spScaledTarget.Reset();
    world->m_LocalPlayer.Reset();
    // The world holds a reference to the services, so it has to go before them.
    world.Reset();
    m_spServices.reset();
    Names() = {};
    CRenderDevice::Set(nullptr);
  }

  static TSmartPtr<CSGCamera> Camera(const Vec3& eye, const Vec3& target) {
    TSmartPtr<CSGCamera> made(new CSGCamera());
    made->LookAt(eye, target);
    // LookAt alone is not enough: the renderer works with world transforms, and this call computes
    // them for a camera that has no parent.
    made->UpdateTransformRoot(nullptr, 0);
    return made;
  }
  /// A living local player whose model holds a "Lamp" at `lamp`, facing
  /// along +x.
  void Player(const Vec3& lamp) {
    player = new CGameCharacter();
    player->SetPuppet(new CGamePuppet());
    player->GetPuppet()->m_pScene = new CSGAnimation();
    player->SetSceneNode(player->GetPuppet()->m_pScene.Get());
    TSmartPtr<CSGSpatial> anchor(new CSGSpatial());
    anchor->SetNameFromCString("Lamp");
    Matrix43 transform = kMatrix43Identity;
    // The rows are the anchor's axes: x points to -z, y stays up and z points to +x. They form a
    // proper rotation, as x cross y gives (1, 0, 0), and the third row is the direction in which
    // the lamp looks.
    transform.rows[0] = {0, 0, -1};
    transform.rows[2] = {1, 0, 0};
    transform.Translation() = lamp;
    anchor->GetSpatial()->SetLocalTransform(transform);
    player->GetPuppet()->m_pScene->AddChild(anchor.Get());
    // The anchor is attached first and the transforms are updated afterwards, or its world
    // position would not yet be `lamp`.
    player->GetSceneNode()->UpdateTransform(nullptr, 0);
    world->m_LocalPlayer = player.Get();
    world->m_spLightObject = CLaserSightRenderer::Create();
    world->m_spLightObject->Reset();
    // The anchor is found by its name, so it must already be in the model. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_TRUE(world->m_spLightObject->SetTarget(player.Get(), "Lamp"));
  }
  /// The log lines that start with one of `kinds`.
  static std::vector<std::string> Lines(std::initializer_list<const char*> kinds) {
    // Compares the start of each line and keeps the order of the log. There is no stop at the
    // first match, so kinds should not be prefixes of one another: such a line would be listed
    // twice.
    std::vector<std::string> lines;
    for (const std::string& line : Log()) {
      for (const char* kind : kinds) {
        if (line.rfind(kind, 0) == 0) lines.push_back(line);
      }
    }
    return lines;
  }

  CPassDevice& Device() { return *m_spDevice; }

  std::unique_ptr<CPassDevice> m_spDevice;
  CKeyPlatform m_Platform;
  CSizedTarget m_Main{SRenderTargetDesc{}};
  std::unique_ptr<CRenderServices> m_spServices;
  TSmartPtr<CTileMap> m_spTiles;
  TSmartPtr<CRenderTestWorld> world;
  TSmartPtr<CSGCamera> camera;
  TSmartPtr<CGameCharacter> player;
};

// Kind, flags and side differ between the two targets. The rest is the same for both and checked
// once here: square, the same shared depth value and one sample.
void ExpectDesc(const SRenderTargetDesc& desc, u32 kind, u32 flags, u32 side) {
  EXPECT_EQ(desc.m_uKind, kind);
  EXPECT_EQ(desc.m_uFlags, flags);
  EXPECT_EQ(desc.m_uWidth, side);
  EXPECT_EQ(desc.m_uHeight, side);
  EXPECT_EQ(desc.m_uSharedDepthBuffer, 0xFFFFFFFFu);
  EXPECT_EQ(desc.m_iSampleCount, 1);
}

TEST_F(WorldRenderTest, TheFirstFrameMakesBothTargetsAtTheTiersSizesAndLaterFramesNone) {
  struct SCase {
    i32 m_iShadow, m_iLightMap;
  };
  for (const SCase& tier : {SCase{1024, 256}, SCase{512, 128}}) {
    SCOPED_TRACE(tier.m_iShadow);
    // Targets are made once per world, so each tier needs a new one. The names must follow before
    // the next render, because the device looks up targets through them.
    world = new CRenderTestWorld(*m_spServices);
    Names().m_pWorld = world.Get();
    world->m_spRenderEnv->m_iShadowMapSize = tier.m_iShadow;
    world->m_spRenderEnv->m_iLightMapSize = tier.m_iLightMap;
    Device().m_aCreated.clear();
    world->Render(camera.Get(), 1);
    ASSERT_EQ(Device().m_aCreated.size(), 2u);
    // The order is part of the check: the shadow target comes first, then the light map.
    ExpectDesc(Device().m_aCreated[0], 3, 0, static_cast<u32>(tier.m_iShadow));
    ExpectDesc(Device().m_aCreated[1], 0, 94, static_cast<u32>(tier.m_iLightMap));
    // The light blobs' canvas: 1024 units square.
    TSmartPtr<CDraw2D> drawer = world->m_Renderer.m_spLightMapDrawer;
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->m_rcScreen.w, 1024);
    EXPECT_EQ(drawer->m_rcScreen.h, 1024);
    // Two more frames: the count of created targets stays at 2 and the canvas is the same object
    // as before.
    world->Render(camera.Get(), 1);
    world->Render(camera.Get(), 1);
    EXPECT_EQ(Device().m_aCreated.size(), 2u);
    EXPECT_EQ(world->m_Renderer.m_spLightMapDrawer, drawer);
  }
}

TEST_F(WorldRenderTest, ADeviceThatMakesNoTargetEndsTheFrameAfterThePassesWithTheScaledRenderEnded) {
  g_fRenderScale = 0.5f;
  // 0 and 94 are the flags with which the shadow target and the light map are requested. The
  // scaled target is not refused, so the frame does start its scaled render.
  Device().m_aRefusedFlags = {0, 94};
  world->Render(camera.Get(), 1);
  // No drawer opens and no object is culled, yet the scaled image is still drawn to the main
  // target. Leaving the frame without that step would leave the scaled target bound.
  EXPECT_EQ(Lines({"bind", "draw", "begin", "scene", "rendered"}),
            (std::vector<std::string>{"bind scaled", "bind main", "draw scaled"}));
}

TEST_F(WorldRenderTest, AFrameWithoutACameraDrawsNoMainPass) {
  world->Render(nullptr, 1);
  // Neither the shadow nor the light map is bound, so the missing camera stops those passes as
  // well.
  EXPECT_EQ(Lines({"bind", "begin", "scene"}), (std::vector<std::string>{"bind main"}));
}

TEST_F(WorldRenderTest, PassesRunInOrderWithTheirTargetsMasksCamerasAndDrawers) {
  // At half scale the main pass goes to the scaled target, so its bind and the final draw become
  // part of the order.
  g_fRenderScale = 0.5f;
  Player({3, 1, 4});
  TSmartPtr<CCullRecorder> backdrop(new CCullRecorder("backdrop", true));
  world->m_spBackdrop = backdrop.Get();
  // Passed for this one frame only; the last check of the test finds that the world has not kept
  // it.
  CNotingListener listener(*world);
  world->RenderWithListener(camera.Get(), &listener, 1);

  // The masks share no bits: 7cfffff9 leaves out 2 and 4, 1000000 and 2000000, and 80000000.
  // Drawer 0 opens first and closes last, while 1 and 2 close right after the layer pass with
  // their own mask. The late queue is flushed once all four have closed. "rendered" already
  // carries the next pass's mask, because the listener is called after the switch and before that
  // cull.
  const std::vector<std::string> expected = {"bind shadow",
                                             "scene 2 depth shadowcam",
                                             "late 2",
                                             "bind lightmap",
                                             "scene 80000004 overhead",
                                             "late 4",
                                             "bind scaled",
                                             "begin 0",
                                             "begin 1",
                                             "begin 2",
                                             "begin 3",
                                             "scene 7cfffff9 view",
                                             "backdrop 7cfffff9 view at 0 10 -10",
                                             "rendered 1000000",
                                             "scene 1000000 view",
                                             "end 1",
                                             "scene 2000000 view",
                                             "end 2",
                                             "end 3",
                                             "end 0",
                                             "late 7cfffff9",
                                             "bind main",
                                             "draw scaled"};
  EXPECT_EQ(Lines({"bind", "draw", "late", "begin", "end", "scene", "backdrop", "rendered"}), expected);
  // The frame leaves its state as it found it: the mask is back at the main layers, and the
  // depth-only override of the shadow pass is gone.
  EXPECT_EQ(world->GetCullContext().m_uiLayerMask, CWorldRenderer::kLayersMain);
  EXPECT_EQ(CRenderDevice::Get()->GetShaderOverride(), nullptr);
  EXPECT_EQ(world->m_pRenderListener, nullptr);
}

TEST_F(WorldRenderTest, TheDevelopersKeyShowsTheMainPassThroughTheShadowCamera) {
  m_Platform.m_bShadowView = true;
  world->Render(camera.Get(), 1);
  // Only the three culls of the main pass change camera. The shadow pass and the light map keep
  // theirs, and masks and order stay the same.
  EXPECT_EQ(Lines({"scene"}),
            (std::vector<std::string>{"scene 2 depth shadowcam", "scene 80000004 overhead", "scene 7cfffff9 shadowcam",
                                      "scene 1000000 shadowcam", "scene 2000000 shadowcam"}));
}

TEST_F(WorldRenderTest, TheLampAimsAtTheGroundAheadAndGivesTheLightDirectionAndColour) {
  Player({3, 1, 4});
  world->m_spLightObject->SetColor(Color4{0.5f, 1.0f, 1.0f, 0.5f});
  world->m_spLightObject->SetIntensity(2.0f);
  // Values that are exact in binary, so the product further down can be compared without a
  // tolerance.
  world->m_WorldLighting.m_Lighting.m_Light = Color4{1.0f, 0.5f, 0.25f, 2.0f};
  world->m_WorldLighting.m_Lighting.m_Shadow = Color4{0.1f, 0.2f, 0.3f, 0.4f};
  world->Render(camera.Get(), 1);

  TSmartPtr<CSGCamera> lamp = world->m_spLightObject->GetCamera();
  const Matrix43& aim = lamp->GetSpatial()->m_World.m_Transform;
  // The eye 0.15 above the anchor; five units ahead along +x on the ground.
  const Vec3 eye{3.0f, 1.15f, 4.0f};
  // The aim goes from (3, 1.15, 4) to (8, 0, 4), that is (5, -1.15, 0), or about (0.975, -0.224,
  // 0) at unit length.
  const Vec3 forward = Normalise(Vec3{8.0f, 0.0f, 4.0f} - eye);
  for (int i = 0; i < 3; ++i) {
    // Indexing from the address of x walks through x, y and z, which lie next to each other.
    EXPECT_NEAR((&aim.Translation().x)[i], (&eye.x)[i], 1e-5f);
    EXPECT_NEAR((&aim.rows[2].x)[i], (&forward.x)[i], 1e-5f);
    // The light direction is the opposite of the aim: it points from the ground back to the lamp.
    EXPECT_NEAR((&world->m_spRenderEnv->m_vLightDirection.x)[i], -(&forward.x)[i], 1e-5f);
  }
  // Light times lamp colour times intensity: red 1.0 x 0.5 x 2 = 1.0, green 0.5 x 1.0 x 2 = 1.0,
  // blue 0.25 x 1.0 x 2 = 0.5. The shadow colour is taken over without the lamp's part.
  EXPECT_EQ(world->m_spRenderEnv->m_LightColour, (Color4{1.0f, 1.0f, 0.5f, 2.0f}));
  EXPECT_EQ(world->m_spRenderEnv->m_ShadowColour, world->m_WorldLighting.m_Lighting.m_Shadow);
}

TEST_F(WorldRenderTest, WithoutALampOrALivingPlayerTheLightingAloneLightsTheShadowPass) {
  world->m_WorldLighting.m_Lighting.m_Light = Color4{1.0f, 0.5f, 0.25f, 2.0f};
  world->Render(camera.Get(), 1);
  EXPECT_EQ(world->m_spRenderEnv->m_LightColour, world->m_WorldLighting.m_Lighting.m_Light);
  // No lighting gave a direction: the fallback between up and +z.
  EXPECT_NEAR(world->m_spRenderEnv->m_vLightDirection.y, 0.70693f, 1e-4f);
  EXPECT_NEAR(world->m_spRenderEnv->m_vLightDirection.z, 0.70693f, 1e-4f);
}

TEST_F(WorldRenderTest, EveryCandidateButTheCharactersReachesTheListenerThenTheEndOnce) {
  CNotingListener listener(*world);
  // Registers the raw pointer under a name and returns the owning one, which the candidate list
  // then holds. The pointer thus stays valid while the listener compares it.
  auto named = [&listener](const char* name) {
    TSmartPtr<CWorldObject> object(new CWorldObject());
    listener.m_aNames.push_back({object.Get(), name});
    return object;
  };
  TSmartPtr<CGameCharacter> character(new CGameCharacter());
  // One candidate of each kind in a fixed order: an object, a character, an empty entry and
  // another object. Only the character is left out; the empty entry is handed on as null.
  world->m_aInteractionCandidates.Append(named("crate"));
  world->m_aInteractionCandidates.Append(TSmartPtr<CWorldObject>(character.Get()));
  world->m_aInteractionCandidates.Append(TSmartPtr<CWorldObject>());
  world->m_aInteractionCandidates.Append(named("door"));
  world->Render(camera.Get(), 1);  // makes the targets
  Log().clear();
  world->RenderWithListener(camera.Get(), &listener, 1);
  EXPECT_EQ(Lines({"object", "rendered"}),
            (std::vector<std::string>{"object crate", "object null", "object door", "rendered 1000000"}));
  // The world's own listener stands in without one.
  Log().clear();
  world->Render(camera.Get(), 1);
  // The listener of the previous frame is not called again, so it was not kept beyond that frame.
  EXPECT_TRUE(Lines({"object", "rendered"}).empty());
}

// --- The light map ------------------------------------------------------------------

TEST(LightMapNumbersTest, SnappingMovesTheOriginTowardZeroToWholeTexels) {
  // 0.01 x 256 is 2.56 texels per unit. 12.34 x 2.56 = 31.59, cut to 31, and 31 / 2.56 =
  // 12.109375. For -12.34 it is -31, not -32, which would give -12.5. The height is not touched.
  EXPECT_FLOAT_EQ(CWorldRenderer::SnapToTexels({12.34f, 7.0f, -12.34f}, 0.01f, 256, 256).x, 12.109375f);
  EXPECT_FLOAT_EQ(CWorldRenderer::SnapToTexels({12.34f, 7.0f, -12.34f}, 0.01f, 256, 256).z, -12.109375f);
  EXPECT_FLOAT_EQ(CWorldRenderer::SnapToTexels({12.34f, 7.0f, -12.34f}, 0.01f, 256, 256).y, 7.0f);
}

TEST(LightMapNumbersTest, ABlobLandsOnTheCanvasAroundTheOrigin) {
  const float k = 0.02f, cw = 1024.0f, ch = 512.0f;
  const Vec3 origin{10.0f, 0.0f, -4.0f};
  Vec2 scale, offset;
  CWorldRenderer::GetLightBlobTransform(k, origin, cw, ch, scale, offset);
  // The second component is the world's z. For (13.5, 2.25) the canvas point is 512 + 0.02 x 1024
  // x 3.5 = 583.68 across and 256 - 0.02 x 512 x 6.25 = 192 down; the minus sign turns +z upward
  // on the canvas. The first point is the origin itself and lands in the middle.
  for (const Vec2& world : {Vec2{10.0f, -4.0f}, Vec2{13.5f, 2.25f}, Vec2{-7.0f, -30.0f}}) {
    EXPECT_NEAR(world.x * scale.x + offset.x, cw / 2 + k * cw * (world.x - origin.x), 1e-3f);
    EXPECT_NEAR(world.y * scale.y + offset.y, ch / 2 - k * ch * (world.y - origin.z), 1e-3f);
  }
}

/// (x, y, z, 1) x m.
Vec3 Map(const Mat44& m, const Vec3& p) {
  Vec3 out;
  // The point is a row vector, so the translation comes from the fourth row. The fourth component
  // is left out, which is enough for a matrix without perspective.
  for (int c = 0; c < 3; ++c) (&out.x)[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  return out;
}

TEST_F(WorldRenderTest, TheLightMapFollowsTheFocusPointWithItsScaleCameraAndTextureMatrix) {
  struct SCase {
    bool m_bBottomLeft;
    float m_fFlash;
  };
  // Both cases run on the same world. Its targets and camera come from the first frame, so the
  // second also shows that they are updated and not just set when they are made.
  for (const SCase& c : {SCase{true, 0.0f}, SCase{false, 0.6f}}) {
    SCOPED_TRACE(c.m_bBottomLeft);
    Device().m_bBottomLeft = c.m_bBottomLeft;
    Device().m_aLightMapClears.clear();
    world->m_WorldLighting.m_fFlashIntensity = c.m_fFlash;
    const Vec3 eye{20.3f, 10.0f, -7.7f};
    // The point where the view ray from `eye` meets the ground: ten down and ten ahead.
    const Vec3 focus{20.3f, 0.0f, 2.3f};
    TSmartPtr<CSGCamera> view = Camera(eye, focus);
    world->Render(view.Get(), 1);

    // The scale from the camera's distance and its half-angle tangent.
    const float k = 0.32f / (Distance(eye, focus) * std::tan(90.0f * 0.5f * kRadians));
    const float perTexel = k * 256.0f;
    const Vec3 origin{std::trunc(perTexel * focus.x) / perTexel, 0.0f, std::trunc(perTexel * focus.z) / perTexel};
    // With the origin at the top left, the vertical coordinate runs the other way.
    const float f = c.m_bBottomLeft ? 1.0f : -1.0f;
    for (const Vec3& p : {Vec3{20.3f, 0.0f, 2.3f}, Vec3{25.0f, 1.5f, -3.0f}, Vec3{0.0f, -2.0f, 40.0f}}) {
      const Vec3 uv = Map(world->m_spRenderEnv->m_LightMapTextureMatrix, p);
      EXPECT_NEAR(uv.x, 0.5f + k * (p.x - origin.x), 1e-4f);
      EXPECT_NEAR(uv.y, 0.5f + f * k * (p.z - origin.z), 1e-4f);
      // The third coordinate is the world height, passed through without scale or offset.
      EXPECT_NEAR(uv.z, p.y, 1e-5f);
    }

    CSGCamera& overhead = *world->m_Renderer.m_spLightMapCamera;
    EXPECT_TRUE(overhead.IsOrthographic());
    // Width and height of the orthographic view are both 1 / k, about 44.2 units. That is the same
    // square that the texture matrix spreads over 0 to 1.
    EXPECT_NEAR(overhead.m_fAspect, 1.0f / k, 1e-3f);
    EXPECT_NEAR(overhead.m_fFov, 1.0f / k, 1e-3f);
    EXPECT_EQ(overhead.m_fNear, 1.0f);
    EXPECT_EQ(overhead.m_fFar, 100.0f);
    const Matrix43& down = overhead.GetSpatial()->m_World.m_Transform;
    EXPECT_NEAR(down.Translation().x, origin.x, 1e-4f);
    // From a height of 50, with the near plane at 1 and the far plane at 100, the camera covers
    // heights from 49 down to -50.
    EXPECT_NEAR(down.Translation().y, 50.0f, 1e-4f);
    EXPECT_NEAR(down.Translation().z, origin.z, 1e-4f);
    EXPECT_NEAR(down.rows[2].y, -1.0f, 1e-6f);
    // Seen from above, world +x runs to the image's right and +z up.
    EXPECT_NEAR(down.rows[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(down.rows[1].z, 1.0f, 1e-6f);

    // One bind of the light map per frame. A flash changes the colour it is cleared to, so the
    // whole map starts out lit before any light blob is drawn.
    ASSERT_EQ(Device().m_aLightMapClears.size(), 1u);
    EXPECT_EQ(Device().m_aLightMapClears[0], c.m_fFlash > 0.0f ? (Color4{0.25f, 0.4f, 0.4f, 0.5f}) : Color4{});
  }
}

}  // namespace
}  // namespace vost::test

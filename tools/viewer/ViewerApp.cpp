#include "ViewerApp.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "draw2d/AnimManager.h"
#include "draw2d/AnimPlayer.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/Draw2D.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/TileMap.h"
#include "draw2d/UIAtlas.h"
#include "files/DBResource.h"
#include "files/FileSystem.h"
#include "kinds/EngineDBKinds.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "render/RenderDevice.h"
#include "render/RenderScale.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGResourceFinder.h"
#include "scenegraph/SGUtil.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/UISoundBank.h"
#include "world/World.h"

#include <AL/alc.h>
#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace vost {

namespace {

/// The node whose plate children fill the shared tile map.
constexpr const char* kPlatesPath = "/game.plates";
constexpr const char* kFontsPath = "/game.fonts";
constexpr const char* kSoundsPath = "/game.sounds";
constexpr const char* kUISoundsPath = "/game.ui.sounds";
/// The emitters shown in the middle of the room: smoke, and embers added
/// over it.
constexpr const char* kEmitterPaths[] = {"/particles.emitters.smoke_plume", "/particles.emitters.fire_embers"};
/// The room's untextured meshes in a dark grey-blue (alpha, red, green,
/// blue), so the particles and the overlay stand out.
constexpr Color4 kRoomTint = {1.0f, 0.25f, 0.28f, 0.34f};
/// The plate tile the overlay shows.
constexpr const char* kOverlayTile = "flash";
/// The front end's plate, whose tiles the UI animations draw, and the
/// animations' subtree with the group the overlay plays.
constexpr const char* kUIPlatePath = "/game.ui.atlas";
constexpr const char* kUIAnimPath = "/game.ui.anim";
constexpr const char* kUIAnimGroup = "hud";
/// The sample character, its model under it and its blend tree's input.
constexpr const char* kCharacterPath = "/characters.hero";
constexpr const char* kFireInput = "fire";
/// Where the character stands (beside the room, on the dark ground), at three
/// times its authored size, and how often (in ticks) it fires.
constexpr Vec3 kCharacterPosition = {13.0f, 0.0f, -4.0f};
constexpr float kCharacterScale = 3.0f;
/// Cosine and sine of the lean, 64 degrees.
constexpr float kCharacterLeanCos = 0.43837f;
constexpr float kCharacterLeanSin = 0.89879f;
constexpr u32 kFireInterval = 90;

/// One line of the overlay per face: the font definition that uses it and
/// what it says.
struct SFaceLine {
  const char* m_pszFont;
  const char16_t* m_pszText;
};
constexpr SFaceLine kFaceLines[] = {
    {"Debug_font", u"debug_font: the engine viewer"},
    {"Body", u"aldrich_small: The quick brown fox 0123456789"},
    {"Title", u"aldrich_48: Vost"},
    // The fallback face has no Latin letters, digits or space.
    {"arial_RUSSIA", u"\u041f\u0440\u0438\u0432\u0435\u0442\u3053\u3093\u306b\u3061\u306f"},
};

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CViewerApp::CViewerApp(CPlatform* platform, const SViewerConfig& config) : CEngineGameApp(platform), m_Config(config) {
  // Every kind a database may hold must be known before the database.
  RegisterEngineDBKinds();
  RegisterSceneGraphResourceFinder();
  m_pDatabase = new (std::nothrow) CDBManager();
  if (m_pDatabase) {
    m_pDatabase->SetFileSystem(platform ? platform->GetFileDevice() : nullptr);
    m_TextListener.Bind(this, &CViewerApp::OnDatabaseText);
    m_pDatabase->SetTextListener(&m_TextListener);
    CWorld::RegisterFactories(m_pDatabase);
    m_pParser = new (std::nothrow) CDBParser(m_pDatabase, platform ? platform->GetFileDevice() : nullptr);
  }
  m_PreUpdateListener.Bind(this, &CViewerApp::OnPreUpdate);
  m_TickListener.Bind(this, &CViewerApp::OnTick);
  m_DrawListener.Bind(this, &CViewerApp::OnDraw);
}

CViewerApp::~CViewerApp() {
  // What holds tiles, fonts or particles goes before the maps and managers
  // the engine application unmakes.
  m_aEmitters.Clear();
  m_spBlendTree.Reset();
  m_spCharacter.Reset();
  if (CAnimManager::GetCurrent() == m_spAnims.Get()) CAnimManager::SetCurrent(nullptr);
  CAnimManager::Release(m_spAnims);
  m_pAnimGroup = nullptr;
  if (CParticleManager* particles = GetParticleManager()) {
    particles->SetCamera(nullptr);
    particles->SetCuller(nullptr);
  }
  m_pCamera = nullptr;
  m_spWorld.Reset();
  m_spSounds.Reset();
  m_spDraw.Reset();
  m_spFonts.Reset();
  UIAtlas_Clear();
  SetPlateRegistry(nullptr);
  m_spTiles.Reset();
  delete m_pParser;
  m_pParser = nullptr;
  delete m_pDatabase;
  m_pDatabase = nullptr;
}

CProjectInfo CViewerApp::GetStartupConfig(u32, u32, SDeviceInfo*) {
  CProjectInfo config;
  config.m_sProjectName = "vost viewer";
  config.m_uiTickRate = 60;
  config.m_uiGraphicsType = kGraphicsGLES2;
  config.m_iScreenWidth = config.m_iRenderWidth = static_cast<i32>(m_Config.m_uiWidth);
  config.m_iScreenHeight = config.m_iRenderHeight = static_cast<i32>(m_Config.m_uiHeight);
  return config;
}

// --- Start-up ---------------------------------------------------------------------

void CViewerApp::MountArchives(CFileSystem* files, CPlatform*, CProjectInfo&) {
  m_bReady = files != nullptr;
  for (const char* name : kArchives) {
    String why("there is no file system");
    if (!files || !files->MountArchive(name, false, &why)) {
      Log("viewer: cannot mount '%s' from the data folder: %s", name, why.GetCStr());
      m_bReady = false;
      continue;
    }
    const CArchive* archive = files->FindArchive(name);
    Log("viewer: mounted archive %s (%u files)", name, archive ? archive->GetEntryCount() : 0);
  }
}

void CViewerApp::InitGame(CEngineContext*) {
  CPlatform* platform = GetPlatform();
  Log("viewer: renderer=%s caps=%u", FirstWord(platform->GetGpuRenderer()).GetCStr(), platform->GetCapabilities());
  CLinuxPlatform* desktop = KindCast<CLinuxPlatform>(platform);
  if (desktop && !desktop->GetOpenALDevice().IsOpen()) {
    Log("viewer: no audio device (OpenAL opened none); the viewer runs silent");
  } else if (ALCcontext* sound = alcGetCurrentContext()) {
    const ALCchar* name = alcGetString(alcGetContextsDevice(sound), ALC_DEVICE_SPECIFIER);
    Log("viewer: sound on the audio device '%s'", name ? name : "");
  }
  if (m_bReady) m_bReady = LoadContent();
  platform->GetPreUpdateEvent().Connect(m_PreUpdateListener);
  platform->GetTickEvent().Connect(m_TickListener);
  platform->GetDrawEvent().Connect(m_DrawListener);
  // The display link of the phone: frames are shown from now on.
  platform->EnablePresent();
}

bool CViewerApp::LoadContent() {
  if (!m_pDatabase || !m_pDatabase->LoadDatabase(kDatabase)) {
    Log("viewer: the database %s did not load", kDatabase);
    return false;
  }
  if (!m_pDatabase->LoadDatabase(kLevelDatabase)) {
    Log("viewer: the database %s did not load", kLevelDatabase);
    return false;
  }
  if (m_uiDatabaseErrors > 0) {
    Log("viewer: the databases reported %u error(s)", m_uiDatabaseErrors);
    return false;
  }
  Log("viewer: loaded the databases %s and %s", kDatabase, kLevelDatabase);
  if (!LoadPlates()) return false;
  LoadFonts();
  if (CParticleManager* particles = GetParticleManager()) particles->LoadMaterials();
  StartSound();
  LoadAnimations();
  return BuildWorld();
}

void CViewerApp::LoadAnimations() {
  m_spAnims = CAnimManager::Create();
  if (!m_spAnims) return;
  CAnimManager::SetCurrent(m_spAnims.Get());
  m_spAnims->Bind(GetDBNode(this, kUIAnimPath));
  for (u32 i = 0; i < m_spAnims->GetPlayerCount(); ++i) {
    CAnimPlayer* player = m_spAnims->GetPlayer(i);
    if (player && player->GetName() == kUIAnimGroup) m_pAnimGroup = player;
  }
  if (m_pAnimGroup) m_pAnimGroup->Play(true);
  Log("viewer: %u UI animation groups, '%s' %s", m_spAnims->GetPlayerCount(), kUIAnimGroup,
      m_pAnimGroup ? "playing" : "missing");
}

bool CViewerApp::LoadPlates() {
  // The shared map exists before the plate nodes load: they add their tiles
  // to the engine's plate registry.
  m_spTiles = new (std::nothrow) CTileMap(true);
  if (!m_spTiles) return false;
  SetPlateRegistry(m_spTiles.Get());
  const CDBNodePtr plates = GetDBNode(this, kPlatesPath);
  if (!plates || !plates.LoadResources(GetFactoryContext(), 0)) {
    Log("viewer: the plates of %s did not load", kPlatesPath);
    return false;
  }
  // The particle atlas is a plate of the particle system's own node, the
  // front end's of the UI's.
  GetDBNode(this, "/particles").LoadResources(GetFactoryContext(), 0);
  GetDBNode(this, kUIPlatePath).LoadResources(GetFactoryContext(), 0);
  UIAtlas_Load(m_spTiles.Get());
  Log("viewer: %u plates, %u tiles", m_spTiles->GetPlateCount(), m_spTiles->GetTileCount());
  return true;
}

void CViewerApp::LoadFonts() {
  m_spFonts = new (std::nothrow) CFontRegistry();
  if (!m_spFonts) return;
  CFontRegistry::ReadFontDefs(m_spFonts.Get(), GetDBNode(this, kFontsPath), m_spTiles.Get());
  Log("viewer: %u fonts", m_spFonts->GetFontCount());
  CPlatform* platform = GetPlatform();
  m_spDraw = new (std::nothrow) CDraw2D(platform->GetScaleX(), platform->GetScaleY());
  if (!m_spDraw) return;
  m_spDraw->Init(m_spFonts.Get(), m_spTiles.Get(), false);
  m_spDraw->SetScreenSize(Rect{0, 0, static_cast<float>(m_Config.m_uiWidth), static_cast<float>(m_Config.m_uiHeight)},
                          true);
}

void CViewerApp::StartSound() {
  GetDBNode(this, kSoundsPath).LoadResources(GetFactoryContext(), 0);
  CSoundManager* sound = GetSoundManager();
  m_spSounds = new (std::nothrow) CUISoundBank(kUISoundsPath);
  if (!m_spSounds || !sound) {
    Log("viewer: no sound manager; the viewer runs silent");
    return;
  }
  m_spSounds->Play(kStartSound);
  Log("viewer: played %s (%u sounds active)", kStartSound, sound->GetActiveList().GetCount());
}

bool CViewerApp::BuildWorld() {
  CDBNodePtr definition = GetDBNode(this, kLevelPath);
  m_spWorld = new (std::nothrow) CWorld(GetNetManager());
  if (!definition || !m_spWorld || !m_spWorld->Read(definition)) {
    Log("viewer: the world of %s could not be built", kLevelPath);
    return false;
  }
  m_spWorld->GetCullContext().m_Tint = kRoomTint;
  m_pCamera = KindCast<CSGCamera>(SG::FindByName(m_spWorld->GetSceneRoot(), kCameraName));
  if (m_pCamera) {
    m_pCamera->SetAspect(static_cast<float>(m_Config.m_uiWidth) / static_cast<float>(m_Config.m_uiHeight));
  }
  AddCharacter();
  if (CParticleManager* particles = GetParticleManager()) {
    particles->SetCamera(m_pCamera);
    for (const char* path : kEmitterPaths) {
      TSmartPtr<CParticleEmitterInstance> emitter(particles->CreateEmitterByRef(GetDBNode(this, path), nullptr));
      if (emitter) m_aEmitters.Append(emitter);
    }
  }
  Log("viewer: built the world of %s: %u locators, camera '%s'", kLevelPath, m_spWorld->GetLocators().GetCount(),
      m_pCamera ? kCameraName : "none");
  return true;
}

void CViewerApp::AddCharacter() {
  m_Hero = GetDBNode(this, kCharacterPath);
  const CDBNodePtr model = m_Hero ? m_Hero.ResolveChild("model") : CDBNodePtr();
  const CDBNodePtr authored = m_Hero ? m_Hero.ResolveChild("blend_tree") : CDBNodePtr();
  if (!model || !authored.GetNode() || !model.LoadResources(GetFactoryContext(), 0)) {
    Log("viewer: no character at %s", kCharacterPath);
    return;
  }
  CDBResource* resource = KindCast<CDBResource>(model.GetNode());
  m_spCharacter = resource ? KindCast<CSGAnimation>(resource->GetObject()) : nullptr;
  // The tree drives clips of its own copy of the authored nodes.
  TSmartPtr<CDBNode> copy = authored.GetNode()->Clone();
  m_spBlendTree = KindCast<CDBBlendTreeNode>(copy.Get());
  if (!m_spCharacter || !m_spBlendTree) {
    Log("viewer: the character of %s did not load", kCharacterPath);
    m_spCharacter.Reset();
    m_spBlendTree.Reset();
    return;
  }
  m_spBlendTree->Bind(m_Hero, m_spCharacter.Get());
  m_iFireInput = m_spBlendTree->FindInput(kFireInput);
  // Leant back like a billboard, so its front (it faces -z) looks up at the
  // overview camera high above the room's south side.
  Matrix43 placement = kMatrix43Identity;
  placement.rows[0] = {kCharacterScale, 0, 0};
  placement.rows[1] = Vec3{0, kCharacterLeanCos, kCharacterLeanSin} * kCharacterScale;
  placement.rows[2] = Vec3{0, -kCharacterLeanSin, kCharacterLeanCos} * kCharacterScale;
  placement.Translation() = kCharacterPosition;
  m_spCharacter->m_Spatial.SetLocalTransform(placement);
  // In the scene, the world's animation step animates it (Read made sure
  // there is a scene).
  m_spWorld->GetSceneRoot()->AddChild(m_spCharacter.Get());
  Log("viewer: the character of %s walks under its blend tree", kCharacterPath);
}

void CViewerApp::UpdateCharacter(float dt) {
  if (!m_spBlendTree) return;
  ++m_uiTicks;
  // Idle, walk and back, and a shot now and then.
  const float speed = 0.5f + 0.5f * std::sin(static_cast<float>(m_uiTicks) * dt * 1.5f);
  m_Hero.Get()->SetReal("speed", speed);
  if (m_iFireInput >= 0 && m_uiTicks % kFireInterval == 0) m_spBlendTree->SetInput(m_iFireInput, 1.0f, -1.0f, 5.0f);
  m_spBlendTree->Update(dt);
}

void CViewerApp::Shutdown() {
  if (m_ShutdownHook) m_ShutdownHook();
  CEngineGameApp::Shutdown();
}

// --- The frame --------------------------------------------------------------------

void CViewerApp::OnPreUpdate(const Event_PreUpdate&, CContext*) { m_dFrameStart = NowSeconds(); }

void CViewerApp::OnTick(const Event_Tick& event, CContext*) {
  UpdateCharacter(event.m_fStep);
  if (m_spWorld) m_spWorld->Update(event.m_fStep);
  if (m_spAnims) m_spAnims->Update(event.m_fStep);
  if (CParticleManager* particles = GetParticleManager()) particles->Update(event.m_fStep);
  if (CSoundManager* sound = GetSoundManager()) sound->Update(event.m_fStep);
}

void CViewerApp::OnDraw(const Event_Draw&, CContext*) {
  CRenderDevice* device = GetRenderDevice();
  if (!device) return;
  device->BeginFrame();
  BeginScaledRender();
  DrawWorld();
  EndScaledRender();
  DrawOverlay();
  device->EndFrame();
  ++m_uiFrames;
  // llvmpipe draws when asked to finish: the frame's cost is only known then.
  glFinish();
  const double ms = (NowSeconds() - m_dFrameStart) * 1000.0;
  m_dFrameMsSum += ms;
  if (ms > m_dFrameMsWorst) m_dFrameMsWorst = ms;
  ++m_uiTimedFrames;
}

void CViewerApp::DrawWorld() {
  if (!m_spWorld) return;
  m_spWorld->Render(m_pCamera, 1);
  if (CParticleManager* particles = GetParticleManager()) particles->Render(&m_spWorld->GetCullContext());
}

void CViewerApp::DrawOverlay() {
  CDraw2D* draw = m_spDraw.Get();
  if (!draw) return;
  Draw_Begin(draw);
  float y = 16.0f;
  for (const SFaceLine& line : kFaceLines) {
    draw->SetFontByName(line.m_pszFont);
    draw->m_uColor0 = 0xffffffffu;
    draw->m_iAlign = 0;
    draw->DrawTextf(16.0f, y, u"%s", line.m_pszText);
    y += draw->GetFontHeight(0) + 8.0f;
  }
  if (CPlateTile* tile = m_spTiles ? m_spTiles->FindTile(kOverlayTile) : nullptr) {
    draw->m_uColor0 = 0xffffffffu;
    draw->CDrawBase::DrawTile(Rect{static_cast<float>(m_Config.m_uiWidth) - 144.0f, 16.0f, 128.0f, 128.0f}, tile, 0, 0);
  }
  draw->SetFontByName("Debug_font");
  draw->m_uColor0 = 0xffff00ffu;
  draw->DrawTextf(16.0f, static_cast<float>(m_Config.m_uiHeight) - 48.0f, "frame %u", m_uiFrames + 1);
  // Last: the sprites leave the drawer's scale, angle and colour as they set
  // them.
  if (m_pAnimGroup) {
    m_pAnimGroup->Draw(
        *draw, Vec2{static_cast<float>(m_Config.m_uiWidth) - 120.0f, static_cast<float>(m_Config.m_uiHeight) - 120.0f});
  }
  Draw_End(draw, 0);
}

// --- Logs --------------------------------------------------------------------------

void CViewerApp::OnDatabaseText(const String& text, CContext*) {
  if (std::strstr(text.GetCStr(), " error DBCONSOLE: ")) ++m_uiDatabaseErrors;
  // Each message ends in "\r\n" and names its file and line.
  String line;
  for (const char* c = text.GetCStr(); *c; ++c) {
    if (*c != '\r' && *c != '\n') line.AppendChar(*c);
  }
  if (!line.IsEmpty()) Log("%s", line.GetCStr());
}

void CViewerApp::Log(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (CPlatform* platform = GetPlatform()) platform->Log(text);
}

String CViewerApp::FirstWord(const String& text) {
  const char* start = text.GetCStr();
  const char* end = std::strchr(start, ' ');
  String word;
  word.Assign(start, end ? static_cast<u32>(end - start) : text.GetLength());
  return word;
}

}  // namespace vost

#pragma once

// CViewerApp: the engine viewer's application. It owns a database and its
// command parser the way the game's application will, and at start-up does
// what the game's loading does for the engine's own content: mounts
// "data.bar", "shaders.bar" and "frontend.bar", loads the database "data/db"
// and the sample level's database, fills the shared tile map from the plate
// nodes and hands it to the engine (the plate registry), reads the UI image
// table and the font definitions of "/game.fonts", the particle materials,
// the UI sound bank "/game.ui.sounds" and the UI sprite animations of
// "/game.ui.anim", and builds the sample level's world with the sample
// character in it under its blend tree. Every tick drives the character's
// blend tree and updates the world, the particles, the UI animations and the
// sound; every frame renders the world and its particles (inside
// BeginScaledRender / EndScaledRender) and draws a 2D overlay over it: a line
// in each of the four font faces, a plate tile, the "hud" animation group and
// the frame counter. The UI sound "MENU_popup" plays once at start.
//
// The frame's time is measured from the pre-update event to the end of the
// draw, GL work finished, so the figure covers what a frame costs.
//
// Owns the database, the parser, the world, the tile map, the font set, the
// drawer, the sound bank, the particle emitters, the animation manager and
// the character's blend tree; the platform owns the application. Main thread
// only.

#include "app/EngineGameApp.h"
#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "platform/PlatformEvents.h"

#include <functional>
#include <utility>

namespace vost {

class CAnimManager;
class CAnimPlayer;
class CDBBlendTreeNode;
class CDBManager;
class CDBParser;
class CDraw2D;
class CFontRegistry;
class CParticleEmitterInstance;
class CSGAnimation;
class CSGCamera;
class CTileMap;
class CUISoundBank;
class CWorld;

/// What the viewer is told on its command line, beyond the platform's
/// settings.
struct SViewerConfig {
  /// The render size (and the headless display's); the window's too.
  u32 m_uiWidth = 1024;
  u32 m_uiHeight = 768;
};

class CViewerApp : public CEngineGameApp {
 public:
  /// The archives, in mount order.
  static constexpr const char* kArchives[] = {"data.bar", "shaders.bar", "frontend.bar"};
  /// The game's database and the sample level's, loaded in this order.
  static constexpr const char* kDatabase = "data/db";
  static constexpr const char* kLevelDatabase = "data/levels/sample";
  /// The level's world definition.
  static constexpr const char* kLevelPath = "/levels.room.environment";
  /// The camera the world is shown through.
  static constexpr const char* kCameraName = "overview";
  /// The UI sound played once at start.
  static constexpr const char* kStartSound = "MENU_popup";

  CViewerApp(CPlatform* platform, const SViewerConfig& config);
  ~CViewerApp() override;

  CProjectInfo GetStartupConfig(u32 platformId, u32 deviceClass, SDeviceInfo* device) override;
  CDBManager* GetDBManager() override { return m_pDatabase; }
  CDBParser* GetParser() override { return m_pParser; }
  void MountArchives(CFileSystem* files, CPlatform* platform, CProjectInfo& config) override;
  void InitGame(CEngineContext* context) override;
  /// Runs the shutdown hook first, with the last frame still on the display.
  void Shutdown() override;

  /// Called at shutdown (the owner's last look at the frame); none when
  /// empty.
  void SetShutdownHook(std::function<void()> hook) { m_ShutdownHook = std::move(hook); }

  /// Whether every start-up step the viewer needs succeeded (the archives,
  /// the database, the world); the reason of a failure went to the log.
  bool IsReady() const { return m_bReady; }
  /// Frames drawn so far.
  u32 GetFrameCount() const { return m_uiFrames; }
  /// Frame times in milliseconds over the frames drawn: mean and worst.
  double GetMeanFrameMs() const { return m_uiTimedFrames ? m_dFrameMsSum / m_uiTimedFrames : 0.0; }
  double GetWorstFrameMs() const { return m_dFrameMsWorst; }

 private:
  bool LoadContent();
  bool LoadPlates();
  void LoadFonts();
  void StartSound();
  void LoadAnimations();
  bool BuildWorld();
  void AddCharacter();
  void UpdateCharacter(float dt);
  void OnPreUpdate(const Event_PreUpdate& event, CContext* context);
  void OnTick(const Event_Tick& event, CContext* context);
  void OnDraw(const Event_Draw& event, CContext* context);
  void DrawWorld();
  void DrawOverlay();
  void OnDatabaseText(const String& text, CContext* context);
  /// The renderer's name without its details ("llvmpipe").
  static String FirstWord(const String& text);
  /// `text` on the platform's log.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  SViewerConfig m_Config;
  CDBManager* m_pDatabase = nullptr;
  CDBParser* m_pParser = nullptr;
  TSmartPtr<CTileMap> m_spTiles;
  TSmartPtr<CFontRegistry> m_spFonts;
  TSmartPtr<CDraw2D> m_spDraw;
  TSmartPtr<CUISoundBank> m_spSounds;
  TSmartPtr<CWorld> m_spWorld;
  CSGCamera* m_pCamera = nullptr;
  TArray<TSmartPtr<CParticleEmitterInstance>> m_aEmitters;
  TSmartPtr<CAnimManager> m_spAnims;
  CAnimPlayer* m_pAnimGroup = nullptr;
  CDBNodePtr m_Hero;
  TSmartPtr<CSGAnimation> m_spCharacter;
  TSmartPtr<CDBBlendTreeNode> m_spBlendTree;
  i32 m_iFireInput = -1;
  u32 m_uiTicks = 0;
  TEventListener<Event_PreUpdate> m_PreUpdateListener;
  TEventListener<Event_Tick> m_TickListener;
  TEventListener<Event_Draw> m_DrawListener;
  TEventListener<String> m_TextListener;
  std::function<void()> m_ShutdownHook;
  bool m_bReady = false;
  u32 m_uiDatabaseErrors = 0;
  u32 m_uiFrames = 0;
  double m_dFrameStart = 0.0;
  double m_dFrameMsSum = 0.0;
  double m_dFrameMsWorst = 0.0;
  u32 m_uiTimedFrames = 0;
};

}  // namespace vost

#pragma once

// CViewerApp: the engine viewer's application. It owns a database and its
// command parser the way the game's application will, and at start-up does
// what the game's loading does for the engine's own content: mounts
// "data.bar" and "shaders.bar", loads the database "data/db" and the sample
// level's database, fills the shared tile map from the plate nodes and hands
// it to the engine (the plate registry), reads the UI image table and the
// font definitions of "/game.fonts", the particle materials and the UI sound
// bank "/game.ui.sounds", and builds the sample level's world. Every tick
// updates the world and the particles; every frame renders the world and its
// particles (inside BeginScaledRender / EndScaledRender) and draws a 2D
// overlay over it: a line in each of the four font faces, a plate tile and
// the frame counter. The UI sound "MENU_popup" plays once at start.
//
// The frame's time is measured from the pre-update event to the end of the
// draw, GL work finished, so the figure covers what a frame costs.
//
// Owns the database, the parser, the world, the tile map, the font set, the
// drawer, the sound bank and the particle emitter; the platform owns the
// application. Main thread only.

#include "app/EngineGameApp.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "platform/PlatformEvents.h"

namespace vost {

class CDBManager;
class CDBParser;
class CDraw2D;
class CFontRegistry;
class CParticleEmitterInstance;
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
  static constexpr const char* kArchives[] = {"data.bar", "shaders.bar"};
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
  void Shutdown() override;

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
  bool BuildWorld();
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
  TEventListener<Event_PreUpdate> m_PreUpdateListener;
  TEventListener<Event_Tick> m_TickListener;
  TEventListener<Event_Draw> m_DrawListener;
  TEventListener<String> m_TextListener;
  bool m_bReady = false;
  u32 m_uiDatabaseErrors = 0;
  u32 m_uiFrames = 0;
  double m_dFrameStart = 0.0;
  double m_dFrameMsSum = 0.0;
  double m_dFrameMsWorst = 0.0;
  u32 m_uiTimedFrames = 0;
};

}  // namespace vost

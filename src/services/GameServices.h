#pragma once

// IGameServices: the application's face. The game's folders below the
// application (the running floor, the profile, the screens and the states)
// reach what they need of it here: the database and the engine's managers,
// the drawers, the notification queue, the analytics reporter, the social
// manager and the photo cache, the level
// generator, the save and the moves between the states. A list of
// accessors and nothing else: it owns nothing and makes nothing. What only
// the screens ask for (their popups, the rating and elevator pages, the
// options' switches) lies on the screens' own face, IScreenServices
// (frontend/ScreenServices.h). CApp (gameapp/App.h) implements both and
// stays the one place that makes and wires everything; Get answers it while
// it exists, for the application's own folders and the profile: the floor,
// the screens and the states are handed their services.
//
// The classes handed out are only declared here: a caller includes the
// header of what it uses, from a folder its row of the game's order reaches.
// Main thread only, like the application.

#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "services/FloorRequest.h"

namespace vost {

class CAchievementManager;
class CAnalyticsReporter;
class CApp;
class CDBManager;
class CDBNodePtr;
class CDBParser;
class CDB_chapter_def;
class CDraw2D;
class CDraw3D;
class CEngineGameApp;
class CFactoryContext;
class CFloorDifficulty;
class CFontRegistry;
class CGameInput;
class CLevelGenerator;
class CLocaleManager;
class CParticleManager;
class CPerkTable;
class CPhotoCache;
class CPlatform;
class CRenderDevice;
class CSocial;
class CSoundManager;
class CTileMap;
class CUISoundBank;
class IRatingStars;
class UINotifications;

class IGameServices {
 public:
  /// The four 3D drawers of the game world and the in-game screen.
  static constexpr u32 kDraw3DCount = 4;

  /// The application's services; null before the application is made and
  /// after it is gone.
  static IGameServices* Get();
  /// The services of `app`; null for null.
  static IGameServices* Of(CApp* app);

  // --- The engine application's -------------------------------------------------------

  /// The application as the engine's application.
  virtual CEngineGameApp* GetEngineApp() = 0;
  virtual CDBManager* GetDBManager() = 0;
  virtual CDBParser* GetParser() = 0;
  /// The resource factory context, with the texture manager.
  virtual CFactoryContext* GetFactoryContext() const = 0;
  virtual CParticleManager* GetParticleManager() const = 0;
  virtual CSoundManager* GetSoundManager() const = 0;
  virtual CRenderDevice* GetRenderDevice() const = 0;
  virtual CPlatform* GetPlatform() const = 0;
  /// The shared tile map, as the engine holds it.
  virtual CTileMap* GetPlateRegistry() const = 0;

  // --- The game's ---------------------------------------------------------------------

  virtual CLocaleManager& GetLocale() = 0;
  virtual CGameInput& GetGameInput() = 0;
  virtual CPerkTable& GetModifierTable() = 0;
  virtual CUISoundBank* GetUISoundEvents() const = 0;
  virtual UINotifications* GetNotifications() const = 0;
  virtual CLevelGenerator* GetLevelGenerator() const = 0;
  /// The floor the last stage start asked for; the default before any. The
  /// loading state and the floor's session are handed their own; this is
  /// for the pages that name it after the floor.
  virtual const SFloorRequest& GetFloorRequest() const = 0;
  virtual CFloorDifficulty* GetFloorDifficulty() const = 0;
  /// The rating page seen from below the screens: the stars the stage score
  /// tracker fills and loses and the LOAD state resets.
  virtual IRatingStars* GetRatingStars() const = 0;
  virtual CAchievementManager* GetAchievements() const = 0;
  virtual CAnalyticsReporter* GetAnalytics() const = 0;
  /// The social manager; null before the game's initialisation.
  virtual CSocial* GetSocial() const = 0;
  /// The photo and best-score cache, made on first call; null when it cannot
  /// be made.
  virtual CPhotoCache* GetPhotoCache() = 0;
  virtual CDraw2D* GetDraw2D() const = 0;
  /// Null for an index of kDraw3DCount or more.
  virtual CDraw3D* GetDraw3D(u32 index) const = 0;
  virtual CFontRegistry* GetFontSet() const = 0;
  virtual CTileMap* GetPlates() const = 0;
  /// A 2D drawer for an off-screen canvas of `screen`'s size (see
  /// CApp::CreateDraw2D); null when it cannot be made.
  virtual TSmartPtr<CDraw2D> CreateDraw2D(const Rect& screen, bool yDown, u32 quads) = 0;
  /// The platform's axis value for input code `code`; 0 when nothing gives
  /// it.
  virtual float ReadAxis(u32 code) = 0;
  /// Whether the platform's key-state query finds `code` down.
  virtual bool ReadButton(u32 code) = 0;

  // --- Moving through the game (CApp's services) -----------------------------------

  virtual void StartStage(const CDB_chapter_def* chapter, u32 floor) = 0;
  virtual void SwitchToMenu() = 0;
  virtual void ReturnToMenu() = 0;
  virtual bool ShowMenuPopup(const CDBNodePtr& popup, i32 argument) = 0;
  virtual bool SaveGame() = 0;
  virtual bool StartSaveLoad() = 0;
  virtual bool IsCloudBusy() = 0;
  virtual void ResolveSave() = 0;
  virtual void FinishStartup() = 0;

 protected:
  ~IGameServices() = default;
};

}  // namespace vost

#pragma once

// CBareServices: the services of a bare engine application, for the programs
// that run the play group without the game's application (the flow runner,
// the tests of the world and the cameras). The engine's pieces (database,
// parser, factory context, particles, sound, device, platform, shared tile
// map) are the given engine application's, null without one; the game's
// services are the few a caller sets below, and every other answers null,
// false or nothing. A world made with them reaches only that.
//
// TBareServices gives the same answers on any face that extends
// IGameServices, so that a face above the play group (the screens') has its
// bare services without a second copy: CBareServices is the play group's.
//
// Owns its locale, input and modifier table (empty); everything else is
// borrowed and must outlive it. Main thread only.

#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"
#include "files/LocaleManager.h"
#include "input/GameInput.h"
#include "items/PerkTable.h"
#include "services/GameServices.h"

namespace vost {

template <class Face>
class TBareServices : public Face {
 public:
  explicit TBareServices(CEngineGameApp* app = nullptr) : m_pApp(app) {}
  TBareServices(const TBareServices&) = delete;
  TBareServices& operator=(const TBareServices&) = delete;
  virtual ~TBareServices() = default;

  // --- The engine application's -------------------------------------------------------

  CEngineGameApp* GetEngineApp() override { return m_pApp; }
  CDBManager* GetDBManager() override { return m_pApp ? m_pApp->GetDBManager() : nullptr; }
  CDBParser* GetParser() override { return m_pApp ? m_pApp->GetParser() : nullptr; }
  CFactoryContext* GetFactoryContext() const override { return m_pApp ? m_pApp->GetFactoryContext() : nullptr; }
  CParticleManager* GetParticleManager() const override { return m_pApp ? m_pApp->GetParticleManager() : nullptr; }
  CSoundManager* GetSoundManager() const override { return m_pApp ? m_pApp->GetSoundManager() : nullptr; }
  CRenderDevice* GetRenderDevice() const override { return m_pApp ? m_pApp->GetRenderDevice() : nullptr; }
  CPlatform* GetPlatform() const override { return m_pApp ? m_pApp->GetPlatform() : nullptr; }
  CTileMap* GetPlateRegistry() const override { return m_pApp ? m_pApp->GetPlateRegistry() : nullptr; }

  // --- The game's: the ones set below, the rest none ----------------------------------

  CLocaleManager& GetLocale() override { return m_Locale; }
  CGameInput& GetGameInput() override { return m_Input; }
  CPerkTable& GetModifierTable() override { return m_Perks; }
  CUISoundBank* GetUISoundEvents() const override { return nullptr; }
  UINotifications* GetNotifications() const override { return m_pNotifications; }
  CLevelGenerator* GetLevelGenerator() const override { return m_pLevelGenerator; }
  const SFloorRequest& GetFloorRequest() const override { return m_FloorRequest; }
  CFloorDifficulty* GetFloorDifficulty() const override { return m_pFloorDifficulty; }
  IRatingStars* GetRatingStars() const override { return m_pRatingStars; }
  CAchievementManager* GetAchievements() const override { return m_pAchievements; }
  CAnalyticsReporter* GetAnalytics() const override { return nullptr; }
  CSocial* GetSocial() const override { return nullptr; }
  CPhotoCache* GetPhotoCache() override { return nullptr; }
  CDraw2D* GetDraw2D() const override { return nullptr; }
  CDraw3D* GetDraw3D(u32 index) const override {
    return index < IGameServices::kDraw3DCount ? m_apDraw3D[index] : nullptr;
  }
  CFontRegistry* GetFontSet() const override { return nullptr; }
  CTileMap* GetPlates() const override { return nullptr; }
  TSmartPtr<CDraw2D> CreateDraw2D(const Rect&, bool, u32) override { return TSmartPtr<CDraw2D>(); }
  float ReadAxis(u32) override { return 0.0f; }
  bool ReadButton(u32) override { return false; }

  void StartStage(const CDB_chapter_def*, u32) override {}
  void SwitchToMenu() override {}
  void ReturnToMenu() override {}
  bool ShowMenuPopup(const CDBNodePtr&, i32) override { return false; }
  bool SaveGame() override { return false; }
  bool StartSaveLoad() override { return false; }
  bool IsCloudBusy() override { return false; }
  void ResolveSave() override {}
  void FinishStartup() override {}

  CLevelGenerator* m_pLevelGenerator = nullptr;
  CFloorDifficulty* m_pFloorDifficulty = nullptr;
  IRatingStars* m_pRatingStars = nullptr;
  UINotifications* m_pNotifications = nullptr;
  CAchievementManager* m_pAchievements = nullptr;
  CDraw3D* m_apDraw3D[IGameServices::kDraw3DCount] = {};

 private:
  CEngineGameApp* m_pApp;
  CLocaleManager m_Locale;
  CGameInput m_Input;
  CPerkTable m_Perks;
  /// No stage start asks for a floor here: the default.
  SFloorRequest m_FloorRequest;
};

class CBareServices : public TBareServices<IGameServices> {
 public:
  using TBareServices::TBareServices;
};

}  // namespace vost

#pragma once

// CBareServices: the services of a bare engine application, for the programs
// that run the play group without the game's application (the flow runner,
// the tests of the world and the cameras). The engine's pieces (database,
// parser, factory context, particles, sound, device, platform, shared tile
// map) are the given engine application's, null without one; the game's
// services are the few a caller sets below, and every other answers null,
// false or nothing. A world made with them reaches only that.
//
// Owns its locale, input and modifier table (empty); everything else is
// borrowed and must outlive it. Main thread only.

#include "files/LocaleManager.h"
#include "input/GameInput.h"
#include "items/PerkTable.h"
#include "services/GameServices.h"

namespace vost {

class CBareServices : public IGameServices {
 public:
  explicit CBareServices(CEngineGameApp* app = nullptr) : m_pApp(app) {}
  CBareServices(const CBareServices&) = delete;
  CBareServices& operator=(const CBareServices&) = delete;
  virtual ~CBareServices() = default;

  // --- The engine application's -------------------------------------------------------

  CEngineGameApp* GetEngineApp() override { return m_pApp; }
  CDBManager* GetDBManager() override;
  CDBParser* GetParser() override;
  CFactoryContext* GetFactoryContext() const override;
  CParticleManager* GetParticleManager() const override;
  CSoundManager* GetSoundManager() const override;
  CRenderDevice* GetRenderDevice() const override;
  CPlatform* GetPlatform() const override;
  CTileMap* GetPlateRegistry() const override;

  // --- The game's: the ones set below, the rest none ----------------------------------

  CLocaleManager& GetLocale() override { return m_Locale; }
  CGameInput& GetGameInput() override { return m_Input; }
  CPerkTable& GetModifierTable() override { return m_Perks; }
  CUISoundBank* GetUISoundEvents() const override { return nullptr; }
  UINotifications* GetNotifications() const override { return m_pNotifications; }
  CLevelGenerator* GetLevelGenerator() const override { return m_pLevelGenerator; }
  const SFloorRequest& GetFloorRequest() const override { return m_FloorRequest; }
  void SetFloorRequest(const SFloorRequest& request) override { m_FloorRequest = request; }
  CFloorDifficulty* GetFloorDifficulty() const override { return m_pFloorDifficulty; }
  IRatingStars* GetRatingStars() const override { return m_pRatingStars; }
  CAchievementManager* GetAchievements() const override { return m_pAchievements; }
  CAnalyticsReporter* GetAnalytics() const override { return nullptr; }
  CSocial* GetSocial() const override { return nullptr; }
  CPhotoCache* GetPhotoCache() override { return nullptr; }
  CDraw2D* GetDraw2D() const override { return nullptr; }
  CDraw3D* GetDraw3D(u32 index) const override { return index < kDraw3DCount ? m_apDraw3D[index] : nullptr; }
  CFontRegistry* GetFontSet() const override { return nullptr; }
  CTileMap* GetPlates() const override { return nullptr; }
  TSmartPtr<CDraw2D> CreateDraw2D(const Rect& screen, bool yDown, u32 quads) override;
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
  CDraw3D* m_apDraw3D[kDraw3DCount] = {};

 private:
  CEngineGameApp* m_pApp;
  CLocaleManager m_Locale;
  CGameInput m_Input;
  CPerkTable m_Perks;
  SFloorRequest m_FloorRequest;
};

}  // namespace vost

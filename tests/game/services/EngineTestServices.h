/*
 * Implements IGameServices over a CEngineGameApp held by reference. The engine getters forward to
 * that application at the time of the call, so whatever it holds then, null included, is what the
 * test's world sees. The locale, input and perk table are members handed out by reference, so
 * changes a test makes to them last as long as this object. SetFloorRequest stores a copy that
 * GetFloorRequest hands back, while the stage, menu, save and URL calls do nothing and report
 * false where they return a value.
 */
#pragma once

// The application's services over a bare engine application, for the tests
// whose worlds reach the engine's managers (database, factory, particles,
// sound, plates, platform) without a game application: what the game adds
// answers null, false or nothing, and the locale, input and perk table are
// empty ones of the services' own.

#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"
#include "files/LocaleManager.h"
#include "input/GameInput.h"
#include "items/PerkTable.h"
#include "services/GameServices.h"

namespace vost::test {

class CEngineTestServices : public IGameServices {
 public:
  // The application is neither owned nor copied: it has to outlive this object, since the engine
  // getters go through the reference.
  explicit CEngineTestServices(CEngineGameApp& app) : m_App(app) {}
  // A copy would share the application yet keep a floor request and locale of its own, so the two
  // could answer differently.
  CEngineTestServices(const CEngineTestServices&) = delete;
  CEngineTestServices& operator=(const CEngineTestServices&) = delete;
  ~CEngineTestServices() = default;

  CEngineGameApp* GetEngineApp() override { return &m_App; }
  CDBManager* GetDBManager() override { return m_App.GetDBManager(); }
  CDBParser* GetParser() override { return m_App.GetParser(); }
  CFactoryContext* GetFactoryContext() const override { return m_App.GetFactoryContext(); }
  CParticleManager* GetParticleManager() const override { return m_App.GetParticleManager(); }
  CSoundManager* GetSoundManager() const override { return m_App.GetSoundManager(); }
  CRenderDevice* GetRenderDevice() const override { return m_App.GetRenderDevice(); }
  CPlatform* GetPlatform() const override { return m_App.GetPlatform(); }
  CTileMap* GetPlateRegistry() const override { return m_App.GetPlateRegistry(); }

  CLocaleManager& GetLocale() override { return m_Locale; }
  CGameInput& GetGameInput() override { return m_Input; }
  // Dereferences without a check: the table is made by the member's initialiser and nothing here
  // resets it.
  CPerkTable& GetModifierTable() override { return *m_spPerks; }
  CUISoundBank* GetUISoundEvents() const override { return nullptr; }
  UINotifications* GetNotifications() const override { return nullptr; }
  CLevelGenerator* GetLevelGenerator() const override { return nullptr; }
  // Returns a reference to the member, so a caller that keeps it sees a later SetFloorRequest.
  const SFloorRequest& GetFloorRequest() const override { return m_Request; }
  void SetFloorRequest(const SFloorRequest& request) override { m_Request = request; }
  CFloorDifficulty* GetFloorDifficulty() const override { return nullptr; }
  UIRating* GetRatingScreen() const override { return nullptr; }
  IRatingStars* GetRatingStars() const override { return nullptr; }
  UIElevator* GetElevatorScreen() const override { return nullptr; }
  CAchievementManager* GetAchievements() const override { return nullptr; }
  CAnalyticsReporter* GetAnalytics() const override { return nullptr; }
  CSocial* GetSocial() const override { return nullptr; }
  CPhotoCache* GetPhotoCache() override { return nullptr; }
  CDraw2D* GetDraw2D() const override { return nullptr; }
  CDraw3D* GetDraw3D(u32) const override { return nullptr; }
  CFontRegistry* GetFontSet() const override { return nullptr; }
  CTileMap* GetPlates() const override { return nullptr; }
  // An empty pointer whatever the size asked for, so code that creates a drawing surface through
  // the services must cope with none.
  TSmartPtr<CDraw2D> CreateDraw2D(const Rect&, bool, u32) override { return TSmartPtr<CDraw2D>(); }
  float ReadAxis(u32) override { return 0.0f; }
  bool ReadButton(u32) override { return false; }

  void StartStage(const CDB_chapter_def*, u32) override {}
  void SwitchToMenu() override {}
  void ReturnToMenu() override {}
  bool ShowPopup(const CDBNodePtr&, i32) override { return false; }
  bool ShowMenuPopup(const CDBNodePtr&, i32) override { return false; }
  bool MaybeShowRateGame() override { return false; }
  bool SaveGame() override { return false; }
  bool StartSaveLoad() override { return false; }
  bool IsCloudBusy() override { return false; }
  void ResolveSave() override {}
  void FinishStartup() override {}
  bool GetOnlineMode() override { return false; }
  bool CanOpenURL() override { return false; }
  void OpenURL(const String&) override {}

 private:
  CEngineGameApp& m_App;
  CLocaleManager m_Locale;
  CGameInput m_Input;
  TSmartPtr<CPerkTable> m_spPerks{new CPerkTable()};
  SFloorRequest m_Request;
};

}  // namespace vost::test

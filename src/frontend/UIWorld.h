#pragma once

// UIWorld: the front end's 3D backdrop and its floor-select screen. A scene
// of the facility ("/game.ui.world": the overview "main" with its camera,
// the "foreground" over it) with one shaft per chapter (CChapterShaft), each
// with a camera in its model, and one floor page per chapter
// (UIChapterPage) over the scene.
//
// A view is the overview (0) or chapter k (k from 1). ShowView glides the
// camera for half a second from the camera it showed to the new view's
// and shows that chapter's page; while the glide runs, ShowView,
// StepChapter and ReturnToMainMenu decline. The front end's "fe_main" shows
// view 0 (and the main menu), its "fe_levelselect" the profile's selected
// chapter.
//
// A free camera for looking round the scene is switched by key code 70
// (FreeCameraKey); while it is on the scene is drawn through it, it takes
// the keys, raw touches and the wheel, and the pages get no key actions.
//
// Each draw runs two 2D passes round the 3D pass: the tiled background and
// the floor columns, then the scene, the shafts and the particles, then the
// chapter panels and arrows. The shafts hand each page the screen point of
// its shaft, so the columns move with the camera. The scene is lit by a
// light of its own ("/game.ui.world": "light_direction", "light_colour",
// "shadow_colour"): the game's lit shaders draw nothing without one, and
// the front end has no game world to lend it.
//
// Counted: the front-end root holds it. Owns its shafts, pages, cameras and
// scene copies. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "frontend/UIGameSubClass.h"
#include "scenegraph/SGCullContext.h"

namespace vost {

class CASInstanceEnv;
class CChapterShaft;
class CSGCamera;
class CSGGroup;
class CTexture;
class CUICameraFree;
class CWorldRenderEnv;
class IGameServices;
class IUIOperations;
class UIChapterPage;

class UIWorld : public UIGameSubClass {
 public:
  /// The key code that switches the free camera.
  static constexpr u16 kFreeCameraKey = 70;
  /// Glide progress per second.
  static constexpr float kGlideRate = 2.0f;
  /// The background tiles' scale and count across and down.
  static constexpr float kBackgroundScale = 2.0f;
  static constexpr i32 kBackgroundColumns = 5;
  static constexpr i32 kBackgroundRows = 4;

  /// The page over `services`, which outlive it; null without memory.
  static TSmartPtr<UIWorld> Create(IGameServices& services);
  explicit UIWorld(IGameServices& services);
  ~UIWorld() override;

  /// Reads the scene and builds the shafts and pages: once, after the
  /// start-up loading.
  void Load();

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// ResetScreen with the application's 2D viewport (zero without one).
  void Reset(const Event_PlatformD* event) override;
  void Show(bool show) override { (void)show; }
  bool OnBack(SUIInputContext& context) override;

  /// The scene's and the shafts' cameras' aspect from `screen` when it has
  /// a height; then every page's Reset.
  void ResetScreen(const Rect& screen);

  /// While the free camera is on, the touch turns it (true).
  bool FreeCameraTouch(const STouchEvent& event);
  /// A press of code 70 switches the free camera; while it is on it takes
  /// every key (true).
  bool FreeCameraKey(const Event_Key& event);
  /// While the free camera is on, `delta` moves it along its view (true).
  bool FreeCameraWheel(i32 delta);

  /// Glides to view `view`; false during a glide, for the current view or a
  /// chapter beyond the chapters, and when both cameras are the same.
  bool ShowView(i32 view);
  /// ShowView(view + delta held to 1..pages; 0 without pages); false during
  /// a glide.
  bool StepChapter(i32 delta);
  /// Asks `operations` (may be null) for the main menu once the glide is
  /// over; false during a glide.
  bool ReturnToMainMenu(IUIOperations* operations);
  float GetGlideProgress() const { return m_fGlideProgress; }
  /// Re-arms every shaft emitter's life time.
  void RenewEmitters();
  /// Sets every shaft emitter's life time to 0.
  void ExpireEmitters();
  /// The background texture tiled round the background offset.
  void DrawBackground(CDraw2D& draw, float alpha);

  i32 GetView() const { return m_iView; }
  bool IsFreeCameraOn() const { return m_bFreeCameraOn; }
  CUICameraFree* GetFreeCamera() const { return m_spFreeCamera.Get(); }
  CSGCamera* GetSceneCamera() const { return m_spSceneCamera.Get(); }
  CSGCamera* GetCurrentCamera() const { return m_spCurrentCamera.Get(); }
  CSGCamera* GetGlideCamera() const { return m_spGlideCamera.Get(); }
  CSGCamera* GetGlideStart() const { return m_spGlideStart.Get(); }
  CSGCamera* GetGlideEnd() const { return m_spGlideEnd.Get(); }
  CSGGroup* GetMainScene() const { return m_spMainScene.Get(); }
  const TArray<TSmartPtr<CChapterShaft>>& GetShafts() const { return m_aShafts; }
  const TArray<TSmartPtr<UIChapterPage>>& GetPages() const { return m_aPages; }
  CTexture* GetBackgroundTexture() const { return m_spBackground.Get(); }
  const Vec2& GetBackgroundOffset() const { return m_vBackgroundOffset; }
  void SetBackgroundOffset(const Vec2& offset) { m_vBackgroundOffset = offset; }
  /// The scene's light; null only when memory ran out.
  CWorldRenderEnv* GetRenderEnv() const { return m_spRenderEnv.Get(); }

 private:
  /// The camera the scene is drawn through this frame; may be null.
  CSGCamera* GetDrawCamera() const;
  void DrawScene(CSGCamera* camera);
  /// Sets the aspect of the overview's and every shaft's camera.
  void SetAspect(float aspect);
  /// The light of "/game.ui.world", with defaults for what it lacks.
  void LoadLighting(const CDBNodePtr& world);

  TSmartPtr<CSGCamera> m_spSceneCamera;
  TSmartPtr<CSGGroup> m_spMainScene;
  TSmartPtr<CSGGroup> m_spForeground;
  TSmartPtr<CSGCamera> m_spCurrentCamera;
  bool m_bFreeCameraOn = false;
  IGameServices& m_Services;
  TSmartPtr<CUICameraFree> m_spFreeCamera;
  TArray<TSmartPtr<CChapterShaft>> m_aShafts;
  TSmartPtr<CSGCamera> m_spGlideStart;
  TSmartPtr<CSGCamera> m_spGlideEnd;
  TSmartPtr<CSGCamera> m_spGlideCamera;
  TSmartPtr<CTexture> m_spBackground;
  Vec2 m_vBackgroundOffset;
  float m_fGlideProgress = 1.0f;
  i32 m_iView = 0;
  TArray<TSmartPtr<UIChapterPage>> m_aPages;
  // The scene's light, which every draw of the scene takes from the cull
  // context's instance block.
  TSmartPtr<CWorldRenderEnv> m_spRenderEnv;
  TSmartPtr<CASInstanceEnv> m_spShaderEnv;
  CSGCullContext m_CullContext;
};

}  // namespace vost

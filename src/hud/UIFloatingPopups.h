#pragma once

// UIFloatingPopups: the glowing dots that fly from where the local player
// picked something up to where the HUD counts it: credits (kind 0) to the
// credit counter under the store button, kind 1 to the top-left corner,
// kind 2 to the weapon panel, any other kind stays where it started. When
// credit dots arrive, a credit panel slides in from the store button with
// the player's credit count and leaves about half a second after the last.
//
// The HUD page makes one with Create, tells it each frame where its weapon
// panel is (SetWeaponPanelRect), draws it last among its widgets and
// updates it every frame. Each draw takes the local player's pending popup
// requests and turns those that project into dots that wait up to 0.3 s and
// fly for 0.5 to 0.65 s (the platform's random source, which scripted runs
// seed). Counted; main thread only.

#include "characters/UIFloatingMessages.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDraw2D;
struct SUIDrawContext;
struct SUIUpdateContext;

class UIFloatingPopups : public CRefObject {
 public:
  /// One dot: where it starts on screen, its age (negative while it
  /// waits), how long it flies and its kind.
  struct SPopup {
    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fAge = 0.0f;
    float m_fLifetime = 0.0f;
    i32 m_iKind = 0;
  };

  /// A new instance with nothing in flight and the panel away, in `out`.
  static void Create(TSmartPtr<UIFloatingPopups>& out);

  /// Takes the player's requests, makes dots of those that project, draws
  /// the credit panel while it shows and the dots in flight.
  virtual void Draw(SUIDrawContext& context);
  /// Ages the dots, drops those that arrived, slides the panel.
  virtual void Update(SUIUpdateContext& context);
  /// Appends `requests` to those waiting for the next draw.
  virtual void AddRequests(const TArray<UIFloatingMessages::SPopupRequest>& requests);

  /// Where kind-2 dots fly: 0.9 of the way across and down this rectangle.
  void SetWeaponPanelRect(const Rect& rect) { m_rcWeaponPanel = rect; }
  /// Where a dot of `kind` started at `start` flies to on `draw`'s screen.
  Vec2 GetTarget(CDraw2D& draw, i32 kind, const Vec2& start) const;
  /// Where a dot is `t` (0..1) of its way from `start` to `target`.
  static Vec2 GetFlightPoint(const Vec2& start, const Vec2& target, float t);

  const TArray<SPopup>& GetPopups() const { return m_aPopups; }
  float GetPanelAlpha() const { return m_fPanelAlpha; }
  float GetPanelDrive() const { return m_fPanelDrive; }

 private:
  void TakeRequests(SUIDrawContext& context);
  void DrawPanel(SUIDrawContext& context);

  TArray<UIFloatingMessages::SPopupRequest> m_aRequests;
  TArray<SPopup> m_aPopups;
  float m_fPanelAlpha = 0.0f;
  float m_fPanelDrive = 0.0f;
  Rect m_rcWeaponPanel;
};

}  // namespace vost

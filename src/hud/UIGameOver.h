#pragma once

// UIGameOver: the in-game page that takes over once the local player has
// died. When the death has settled it tints the blurred world red, slams in
// the title "ui_they_got_you" and offers the buttons of
// "/game.ui.game_over", each running its action: "respawn" revives the
// player (with none to revive, the root's operations restart the stage),
// anything else, the content's script, runs as a console command line.
// While shown it swallows every other key, back included: it is left by its
// buttons. While it fades in every tap and key is swallowed; it fades out
// once the player lives again, and its buttons are loaded again the next
// time. The page also shows the scripts' quotes ("hud_quote"): texts that
// move, scale and fade over their duration.
//
// Counted, held by the in-game root; owns its blur and its buttons. Main
// thread only.

#include "draw2d/ScreenBlur.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "hud/UIScreenTint.h"

namespace vost {

class CGameCharacter;
class IScreenServices;

/// A script's text moving from its start to its end over its duration.
struct UIQuote {
  /// Progress a second.
  float m_fRate = 0.0f;
  /// 0 to 1.
  float m_fTime = 0.0f;
  float m_fStartScale = 1.0f;
  float m_fEndScale = 1.0f;
  Vec2 m_vStart;
  Vec2 m_vEnd;
  StringW m_sText;

  /// Half a sine over the quote's life.
  float GetAlpha() const;
  float GetScale() const { return m_fStartScale + (m_fEndScale - m_fStartScale) * m_fTime; }
  Vec2 GetPosition() const { return m_vStart + (m_vEnd - m_vStart) * m_fTime; }
};

/// A button of the panel and the action it runs.
struct UIGameOverButton : UIButton {
  /// The database node's name.
  String m_sName;
  String m_sAction;
};

struct UIGameOverPanel {
  UIGameOverPanel();
  bool IsVisible() const { return m_fAlpha > 0.0f; }

  /// 0 hidden, 1 fully shown.
  float m_fAlpha = 0.0f;
  TArray<UIGameOverButton> m_aButtons;
  i32 m_iSelected = -1;
  /// The blurred world behind the panel.
  TSmartPtr<CScreenBlur> m_spTint;
};

class UIGameOver : public UIGameSubClass {
 public:
  static constexpr const char* kButtonsPath = "/game.ui.game_over";
  static constexpr const char* kTitleKey = "ui_they_got_you";
  static constexpr const char* kRespawn = "respawn";
  /// The panel fades in over a second and out over a quarter.
  static constexpr float kFadeOutRate = 4.0f;
  /// The blur's downscale.
  static constexpr i32 kTintDownscale = 2;
  static constexpr float kMinQuoteSeconds = 0.0001f;
  /// Key actions.
  static constexpr u32 kActionActivate = 1;
  static constexpr u32 kActionPrevious = 19;
  static constexpr u32 kActionNext = 20;

  /// A new hidden page; null without memory.
  static TSmartPtr<UIGameOver> Create(IScreenServices& services);

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// The buttons go; they are loaded again on the next draw.
  void Reset(const Event_PlatformD* event) override;
  /// Taken while the panel shows.
  bool OnBack(SUIInputContext& context) override;

  /// A quote of `text` from (start, startScale) to (end, endScale) over
  /// `duration` seconds, between straight double quotes with `addQuotes`;
  /// nothing below 0.0001 s.
  virtual void AddQuote(const StringW& text, const Vec2& start, float startScale, const Vec2& end, float endScale,
                        bool addQuotes, float duration);
  /// The rate prompt's place; it shows nothing.
  virtual void OnRateGame() {}

  /// The title's scale at panel alpha `alpha`: 2.5 falling to 1.5 by 1/3.
  static float TitleScale(float alpha);
  /// The red tint's alpha factor at panel alpha `alpha`: twice the smooth
  /// step e = 0.8 b^2 (3 - 2b), at most 1.
  static float TintFactor(float alpha);

  UIGameOverPanel& GetPanel() { return m_Panel; }
  const TArray<UIQuote>& GetQuotes() const { return m_aQuotes; }

 protected:
  /// A page over `services`, which outlive it.
  explicit UIGameOver(IScreenServices& services) : m_Services(services) {}

 private:
  void UpdatePanel(SUIUpdateContext& context);
  void DrawPanel(SUIDrawContext& context);
  void DrawQuote(SUIDrawContext& context, const UIQuote& quote);
  /// The buttons of kButtonsPath, placed in the corner column.
  void LoadButtons(CDraw2D& draw);
  /// Button `index`'s action; nothing for no button.
  void RunAction(i32 index, SUIInputContext& context);
  /// The selection stepped by `step` (-1 or 1), wrapping, past disabled
  /// buttons.
  void Step(i32 step, SUIInputContext& context);

  IScreenServices& m_Services;
  UIScreenTint m_Fade;
  UIGameOverPanel m_Panel;
  TArray<UIQuote> m_aQuotes;
};

}  // namespace vost

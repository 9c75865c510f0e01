#pragma once

// UIChooseFriend: the in-game page that challenges a friend to beat the
// floor just finished. It dims the screen under the list of the player's
// game-network friends (UIChooseFriendList) and a back button; sending to a
// friend challenges with the floor's score and its stage context (level
// seed, floor, chapter), and when the game network takes it the page closes.
//
// Made hidden; shown, it takes every tap and key (a tap beside the rows and
// the back button only clears the list's selection); fading out, it still
// draws but passes input on. It never asks the game network for friends:
// it shows those the social manager has published.
//
// Counted; the in-game root holds it. It owns its list, which holds it
// weakly. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"

namespace vost {

class IGameServices;
class UIChooseFriendList;

class UIChooseFriend : public UIGameSubClass {
 public:
  static constexpr u32 kActionBack = 6;
  static constexpr float kFadeRate = 4.0f;
  /// The screen is dimmed to this times the page's fade.
  static constexpr float kDim = 0.8f;

  /// A new hidden page listing the friends of `services`' social manager
  /// (`services` outlive it); null without memory.
  static TSmartPtr<UIChooseFriend> Create(IGameServices& services);
  explicit UIChooseFriend(IGameServices& services);
  ~UIChooseFriend() override;

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  void Reset(const Event_PlatformD* event) override;
  void Show(bool show) override { m_bShown = show; }
  bool OnBack(SUIInputContext& context) override;
  virtual void ShowImmediately(bool show);

  bool IsShown() const override { return m_bShown; }
  float GetAlpha() const { return m_fAlpha; }
  UIButton& GetBackButton() { return m_BackButton; }
  UIChooseFriendList* GetList() const { return m_pList.Get(); }

 private:
  void Close(SUIInputContext& context);

  bool m_bShown = false;
  float m_fAlpha = 0.0f;
  UIButton m_BackButton;
  TSmartPtr<UIChooseFriendList> m_pList;
};

}  // namespace vost

#pragma once

// A stand-in for a UI root's operations that notes each one asked, by the
// name of the console command that runs it, so a page's test can check what
// its buttons ask for without a root behind them.

#include "frontend/UIOperations.h"

#include <string>
#include <vector>

namespace vost::test {

class CRecordingOperations : public IUIOperations {
 public:
  void ShowMain() override { m_aRun.push_back("fe_main"); }
  void ShowLevelSelect() override { m_aRun.push_back("fe_levelselect"); }
  void ShowOptions() override { m_aRun.push_back("fe_options"); }
  void ShowSocial() override { m_aRun.push_back("fe_social"); }
  void ShowWeaponSelect(std::optional<i32> slot) override {
    m_aRun.push_back(slot ? "fe_weaponselect " + std::to_string(*slot) : std::string("fe_weaponselect"));
  }
  void ShowArmorSelect() override { m_aRun.push_back("fe_armorselect"); }
  void StartStage() override { m_aRun.push_back("fe_startstage"); }
  void ShowAchievements() override { m_aRun.push_back("show_achievement"); }
  void Pause() override { m_aRun.push_back("pause"); }
  void Resume() override { m_aRun.push_back("resume"); }
  void RestartStage() override { m_aRun.push_back("restart_stage"); }

  std::vector<std::string> m_aRun;
};

}  // namespace vost::test

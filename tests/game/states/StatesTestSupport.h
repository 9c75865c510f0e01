#pragma once

// The app states' tests' world: the application over the states' test data
// (tests/game/states/data) with the game's own "INIT", "LOAD" and "MAP"
// states and recording "MENU" and "GAME" states, on a platform whose cloud
// storage, busy indicator and present switch the tests drive or note, and a
// recording render device that keeps every 2D quad drawn. The tests run the
// frame loop themselves: ticks and draws through the platform's events.

#include "../../draw2d/DrawTestSupport.h"
#include "../gameapp/AppTestSupport.h"
#include "draw2d/Draw2D.h"
#include "items/DBGameLoadout.h"
#include "items/Inventory.h"
#include "kinds/EngineDBKinds.h"
#include "online/CloudStorage.h"
#include "progress/Profile.h"
#include "states/AppStates.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace vost::test {

inline constexpr const char* kStatesTestData = VOST_SOURCE_DIR "/tests/game/states/data";

/// Ready or not as the test says; busy through IncBusy and DecBusy.
class CTestCloud : public CCloudStorage {
 public:
  bool IsReady() override { return m_bReady; }
  bool m_bReady = true;
};

class CStatesPlatform : public CAppTestPlatform {
 public:
  using CAppTestPlatform::CAppTestPlatform;
  CCloudStorage* GetCloudStorage() override { return &m_Cloud; }
  void ShowBusyIndicator() override { Note("busy shown"); }
  void HideBusyIndicator() override { Note("busy hidden"); }
  void EnablePresent() override {
    Note("present enabled");
    CAppTestPlatform::EnablePresent();
  }
  CTestCloud m_Cloud;
};

/// The 2D quads and the clears of every frame.
class CStatesDevice : public CDrawRecordingDevice {
 public:
  void SetClearColor(const Color4& color) override { m_ClearColor = color; }
  void Clear(bool color, bool depth) override { m_aClears.push_back({color, depth}); }
  Color4 m_ClearColor;
  std::vector<std::pair<bool, bool>> m_aClears;
};

/// Every quad drawn with its bounds and the colours of its corners.
struct SQuad {
  Rect m_Rect;
  std::vector<u32> m_aColors;
};

inline std::vector<SQuad> Quads(const CDrawRecordingDevice& device) {
  std::vector<SQuad> out;
  for (const Quad& quad : device.AllQuads()) {
    SQuad entry{Bounds(quad), {}};
    for (const SDrawVertex& v : quad) entry.m_aColors.push_back(v.color);
    out.push_back(entry);
  }
  return out;
}

/// The colour of the corner of `quad` at its left (or right) edge, top.
inline u32 EdgeColor(const Quad& quad, bool right) {
  const Rect box = Bounds(quad);
  for (const SDrawVertex& v : quad) {
    if ((right ? v.x == box.x + box.width : v.x == box.x) && v.y == box.y) return v.color;
  }
  return 0xDEADBEEFu;
}

/// Whether `run` (not empty) appears in `all` as one stretch, positions,
/// texture coordinates and colours alike.
inline bool ContainsRun(const std::vector<Quad>& all, const std::vector<Quad>& run) {
  if (run.empty()) return false;
  const auto same = [](const Quad& a, const Quad& b) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::fabs(a[i].x - b[i].x) > 1e-3f || std::fabs(a[i].y - b[i].y) > 1e-3f || a[i].color != b[i].color ||
          std::fabs(a[i].u - b[i].u) > 1e-5f || std::fabs(a[i].v - b[i].v) > 1e-5f) {
        return false;
      }
    }
    return true;
  };
  for (size_t start = 0; start + run.size() <= all.size(); ++start) {
    size_t i = 0;
    while (i < run.size() && same(all[start + i], run[i])) ++i;
    if (i == run.size()) return true;
  }
  return false;
}

struct SStatesWorld : SAppWorld {
  std::unique_ptr<CStatesDevice> device = std::make_unique<CStatesDevice>();
  u32 ticks = 0;

  SStatesWorld() : SAppWorld("x86_64", kStatesTestData) {
    platform = std::make_unique<CStatesPlatform>(settings);
    CRenderDevice::Set(device.get());
    UseRecordingStates();
    RegisterGameStates();
    // The states' own tests put the game's "MENU" back in.
    CAppStateFactories::Set("MENU", &MakeRecordingState);
    // The play state builds a world on enter; these tests only see it asked for.
    CAppStateFactories::Set("GAME", &MakeRecordingState);
    // Scene files load as the game's platform lets them.
    RegisterEngineFactoryHolders();
  }
  ~SStatesWorld() {
    delete app;
    app = nullptr;
    CRenderDevice::Set(nullptr);
  }

  /// Before the start: the game's debug font face, its plate flagged
  /// "load_plates", as every font 0 to 12 of "/game.fonts".
  void UseFont() {
    const std::filesystem::path fonts = DataFolder() / "fonts";
    std::filesystem::create_directories(fonts);
    for (const char* file : {"debug_font_34.plate", "debug_font_34.png"}) {
      std::filesystem::copy_file(std::filesystem::path(VOST_SOURCE_DIR "/data/archives/data/fonts") / file,
                                 fonts / file);
    }
    std::string text =
        "game\n{\n\tfont_plates\n\t{\n\t\tbool load_plates = true\n\t\tplate debug_font_34\n\t\t{\n"
        "\t\t\tstring url = \"file:fonts/debug_font_34.plate\"\n\t\t}\n\t}\n\tfonts\n\t{\n";
    for (int i = 0; i <= 12; ++i) {
      text += "\t\tfont" + std::to_string(i) + "\n\t\t{\n\t\t\tstring Fontdef = \"debug_font\"\n\t\t}\n";
    }
    text += "\t}\n}\n";
    std::FILE* file = std::fopen((DataFolder() / "data" / "db" / "fonts.hxx").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  /// The quads of `write` on the application's 2D drawer, in a block of its
  /// own.
  std::vector<Quad> Reference(const std::function<void(CDraw2D&)>& write) {
    std::vector<SRecordedDraw> kept;
    kept.swap(device->m_aDraws);
    CDraw2D* draw = app->GetDraw2D();
    draw->DrawBeginUntracked();
    write(*draw);
    draw->DrawEndUntracked(0);
    std::vector<Quad> quads = device->AllQuads();
    kept.swap(device->m_aDraws);
    return quads;
  }
  /// Started, its 2D drawer on a `width` by `height` screen.
  CApp& StartOn(float width = 2048.0f, float height = 1536.0f) {
    device->m_uWidth = static_cast<u32>(width);
    device->m_uHeight = static_cast<u32>(height);
    Start();
    if (CDraw2D* draw = app->GetDraw2D()) draw->SetScreenSize(Rect{0.0f, 0.0f, width, height}, true);
    return *app;
  }

  CStatesPlatform& Platform() { return static_cast<CStatesPlatform&>(*platform); }
  void Tick(float dt = 1.0f / 60.0f) {
    Event_Tick event;
    event.m_fStep = dt;
    event.m_uiSteps = 1;
    event.m_fRealSeconds = dt;
    ++ticks;
    platform->GetTickEvent().Fire(event, Context());
  }
  void Draw() { platform->GetDrawEvent().Fire(Event_Draw{}, Context()); }
  /// `count` ticks, then a draw.
  void Frame(u32 count = 1) {
    for (u32 i = 0; i < count; ++i) Tick();
    Draw();
  }
  /// Frames until "MENU" is current; false after 40.
  bool RunToMenu() {
    for (int i = 0; i < 40 && NameOf(app->GetCurrentState()) != "MENU"; ++i) Frame();
    return NameOf(app->GetCurrentState()) == "MENU";
  }
  bool Noted(const std::string& line) const {
    for (const std::string& entry : Journal()) {
      if (entry == line) return true;
    }
    return false;
  }
};

/// The active profile's loadout "default" (made with its parent) holds the
/// two weapons and the outfit.
inline void SetActiveLoadout(const char* weapon0, const char* weapon1, const char* outfit) {
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  CDBNodePtr(profile.Get()).FindOrCreateChild("node", "loadouts");
  const TSmartPtr<CDBGameLoadout> loadout = Profile::GetLoadout(profile.Get(), String("default"));
  ASSERT_TRUE(loadout);
  loadout->SetWeapon(String(weapon0), 0);
  loadout->SetWeapon(String(weapon1), 1);
  loadout->SetString("outfit", outfit);
}

}  // namespace vost::test

#pragma once

// The fixture of the HUD widgets that read the floor: the HUD fixture with
// the images of the mission clock, tutorial prompts, weapon panel, objective
// markers, task schedule and combo specials (a second row of UV columns),
// the palette entries they draw in, a camera at (0, 3, -10) looking at the
// origin, and helpers that pick quads out by image or colour.

#include "HudTestSupport.h"
#include "database/DBResourceNode.h"
#include "scenegraph/SGCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vost::test {

/// A box that always holds the same tile: a definition's "icon".
class CIconBox : public CDBBoxNode {
 public:
  explicit CIconBox(CPlateTile* tile = nullptr) : m_pTile(tile) {}
  TSmartPtr<CDBNode> Allocate() const override { return TSmartPtr<CDBNode>(new CIconBox()); }
  IObject* GetObject() override { return m_pTile; }
  CPlateTile* m_pTile;
};

class HudWidgetFixture : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    const SImage images[] = {{"SWITCHARROW", 120, 120},    {"LINE_2PX", 8, 8},
                             {"MM_OBJECTIVE", 60, 60},     {"MM_PING", 80, 80},
                             {"ICON_INTERACT", 100, 100},  {"CONTROL_AREA_SMALL", 200, 200},
                             {"OBJECTIVE_CIRCLE", 60, 60}, {"OBJECTIVE_COMPASS", 40, 60},
                             {"ICON_YES_ACCEPT", 40, 40},  {"ADDITIVE_BLOB", 120, 120},
                             {"OVERHEAT_BASE", 120, 40},   {"OVERHEAT_BAR", 20, 30},
                             {"WEAPON_A", 200, 100},       {"WEAPON_B", 200, 100},
                             {"SPECIAL_0", 64, 64},        {"SPECIAL_1", 64, 64},
                             {"SPECIAL_2", 64, 64},        {"SPECIAL_3", 64, 64},
                             {"SPECIAL_4", 64, 64}};
    float u = 0.0f;
    for (const SImage& image : images) {
      m_aTiles.push_back(AddTile(image.m_pszName, {u, 0.5f, 0.01f, 0.01f}, image.m_uWidth, image.m_uHeight));
      u += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());
    m_Setup.RGB_RED = Color4{1, 1, 0, 0};
    m_Setup.RGB_NORMAL = Color4{1, 0.8f, 0.8f, 1};
    m_Setup.RGB_BOXBLUEDARK = Color4{1, 0, 0, 0.4f};
    m_Setup.RGB_BOXBLUEFILL = Color4{1, 0, 0.2f, 0.6f};
    m_Setup.RGB_YELLOW = Color4{1, 1, 1, 0};
    m_Setup.RGB_YELLOWCREAM = Color4{1, 1, 1, 0.6f};
    m_Setup.RGB_DARKGRAY = Color4{1, 0.2f, 0.2f, 0.2f};
    m_Setup.RGB_PLAYERBLUE = Color4{1, 0.2f, 0.4f, 1};
    m_spCamera = new CSGCamera();
    m_spCamera->SetFov(70);
    m_spCamera->SetAspect(1024.0f / 768.0f);
    LookAt(Vec3{0, 0, 0});
    m_Draw.m_pCamera = m_spCamera.Get();
    m_Tick.m_pCamera = m_spCamera.Get();
  }

  void LookAt(const Vec3& target) {
    m_spCamera->LookAt({0, 3, -10}, target);
    m_spCamera->UpdateTransform(nullptr, 0);
  }
  /// Where `point` lands on the fixture's 1024 x 768 screen.
  Vec2 Project(const Vec3& point) {
    Vec2 at;
    EXPECT_TRUE(m_spCamera->ProjectToRect(at, point, 1024.0f, 768.0f));
    return at;
  }
  /// Quads whose every corner has `color`.
  static std::vector<Quad> InColour(const std::vector<Quad>& quads, u32 color) {
    std::vector<Quad> out;
    for (const Quad& q : quads) {
      if (std::all_of(q.begin(), q.end(), [&](const SDrawVertex& v) { return v.color == color; })) out.push_back(q);
    }
    return out;
  }
  /// Quads whose corners have the colour bytes of `rgb` (alpha aside).
  static std::vector<Quad> InRgb(const std::vector<Quad>& quads, u32 rgb) {
    std::vector<Quad> out;
    for (const Quad& q : quads) {
      if (std::all_of(q.begin(), q.end(), [&](const SDrawVertex& v) { return (v.color & 0xFFFFFFu) == rgb; })) {
        out.push_back(q);
      }
    }
    return out;
  }
  /// The box all of `quads` cover.
  static Rect Union(const std::vector<Quad>& quads) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Quad& q : quads) {
      const Rect r = Bounds(q);
      x0 = std::min(x0, r.x);
      y0 = std::min(y0, r.y);
      x1 = std::max(x1, r.x + r.width);
      y1 = std::max(y1, r.y + r.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  static Vec2 Centre(const Rect& r) { return {r.x + r.width / 2.0f, r.y + r.height / 2.0f}; }
  static u32 Alpha(const Quad& q) { return q[0].color >> 24; }
  static void ExpectRect(const Rect& got, const Rect& want, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.width, want.width, tolerance) << what;
    EXPECT_NEAR(got.height, want.height, tolerance) << what;
  }

  TSmartPtr<CSGCamera> m_spCamera;
};

}  // namespace vost::test

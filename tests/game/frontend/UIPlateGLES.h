#pragma once

// The screens' drawings on Mesa through the OpenGL ES drawer from the front
// end's generated plate at 1024 x 768, with the UI drawer and a draw
// context over it, and the comparison of a drawing with its committed
// golden picture (VOST_UPDATE_CONTENT=1 rewrites the picture).

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../../draw2d/gles/DrawSupportGLES.h"
#include "../gameworld/DBPath.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "platform/Platform.h"

namespace vost::test {

class UIPlateGLES : public CDrawGLESTest {
 protected:
  static constexpr u32 kSheetWidth = 1024;
  static constexpr u32 kSheetHeight = 768;

  void SetUp() override {
    CDrawGLESTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path ui = m_Scratch.GetPath() / "data" / "ui";
    std::filesystem::create_directories(ui);
    for (const char* name : {"ui.plate", "ui.png"}) {
      std::filesystem::copy_file(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/frontend/ui" / name,
                                 ui / name);
    }
    m_spPlate = new CDrawPlate();
    ASSERT_TRUE(m_spPlate->ReadPlateFile(m_pContext, String("ui/ui.plate"), String("ui/ui.png"), 0));
    UIAtlas_Load(m_spTiles.Get());
    MakeTargetAndDrawer(kSheetWidth, kSheetHeight, nullptr);
    m_spUI = new CDraw2D(2048, true, 1.0f, 1.0f);
    m_spUI->Init(nullptr, m_spTiles.Get(), false);
    m_spUI->SetScreenSize(Rect{0, 0, float(kSheetWidth), float(kSheetHeight)}, false);
    m_spUI->OnScreenSize(Vec2{float(kSheetWidth), float(kSheetHeight)});
    m_spDraw = m_spUI.Get();
    m_Context.m_pDraw = m_spUI.Get();
    m_Context.m_pSetup = &m_Setup;
  }
  /// Draws at `width` x `height` from here on: a target of that size, the
  /// UI drawer's screen over it and the platform's screen of that size.
  void UseScreen(u32 width, u32 height) {
    SRenderTargetDesc desc;
    desc.m_uFlags = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
    desc.m_uWidth = width;
    desc.m_uHeight = height;
    m_spTarget = Device().CreateRenderTarget(desc);
    ASSERT_TRUE(m_spTarget);
    m_uWidth = width;
    m_uHeight = height;
    m_spUI->SetScreenSize(Rect{0, 0, float(width), float(height)}, false);
    m_spUI->OnScreenSize(Vec2{float(width), float(height)});
    CPlatform::Get()->SetScreenWidth(width);
    CPlatform::Get()->SetScreenHeight(height);
  }
  void TearDown() override {
    UIAtlas_Clear();
    if (m_spUI) m_spUI->OnScreenSize(Vec2{2048.0f, 1536.0f});
    m_spUI.Reset();
    m_spDraw.Reset();
    m_spPlate.Reset();
    CDrawGLESTest::TearDown();
  }

  /// Writes `rows` (a whole sheet, RGBA) to `name` in the tests' temporary
  /// folder (never the source tree a test may run from), and over `golden`
  /// when content is being updated; then expects every pixel but one in a
  /// thousand within 2 levels of `golden`.
  static void ExpectGolden(const std::vector<u8>& rows, const char* golden, const char* name) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kSheetWidth;
    image.height = kSheetHeight;
    image.format = PNG_FORMAT_RGBA;
    const std::string drawn = ::testing::TempDir() + name;
    EXPECT_TRUE(png_image_write_to_file(&image, drawn.c_str(), 0, rows.data(), 0, nullptr));
    if (std::getenv("VOST_UPDATE_CONTENT")) {
      ASSERT_TRUE(png_image_write_to_file(&image, golden, 0, rows.data(), 0, nullptr));
    }

    png_image expected;
    std::memset(&expected, 0, sizeof expected);
    expected.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&expected, golden)) << golden;
    expected.format = PNG_FORMAT_RGBA;
    ASSERT_EQ(expected.width, kSheetWidth);
    ASSERT_EQ(expected.height, kSheetHeight);
    std::vector<u8> want(PNG_IMAGE_SIZE(expected));
    ASSERT_TRUE(png_image_finish_read(&expected, nullptr, want.data(), 0, nullptr));
    ASSERT_EQ(rows.size(), want.size());
    size_t off = 0;
    for (size_t i = 0; i < rows.size(); i += 4) {
      for (size_t c = 0; c < 4; ++c) {
        if (std::abs(int(rows[i + c]) - int(want[i + c])) > 2) {
          ++off;
          break;
        }
      }
    }
    EXPECT_LE(off, size_t(kSheetWidth) * kSheetHeight / 1000) << "pixels off by more than 2; see " << drawn;
  }

  /// Makes each node at a dotted path below `root` show the plate image
  /// named beside it: definitions' icons name images the plate may lack.
  static void BoxIcons(const CDBNodePtr& root, std::initializer_list<std::pair<const char*, const char*>> icons) {
    for (const auto& [path, image] : icons) {
      const CDBNodePtr node = FindOrMakePath(root, path);
      node->SetString("box", image);
      node->Touch();
    }
  }

  /// The contrast ratio of two colours by their relative luminance (the
  /// web's accessibility measure: 1 for equal colours, 21 for black on
  /// white); text wants at least 4.5 against what it sits on.
  static float Contrast(const u8* a, const u8* b) {
    const auto luminance = [](const u8* c) {
      float sum = 0.0f;
      const float weights[3] = {0.2126f, 0.7152f, 0.0722f};
      for (u32 i = 0; i < 3; ++i) {
        const float v = float(c[i]) / 255.0f;
        sum += weights[i] * (v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f));
      }
      return sum;
    };
    const float la = luminance(a);
    const float lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  }

  /// The colour of pixel (x, y) of a read-back sheet, rows from the top.
  static std::array<u8, 3> At(const std::vector<u8>& rows, float x, float y) {
    const size_t i = (size_t(y) * kSheetWidth + size_t(x)) * 4;
    return {rows[i], rows[i + 1], rows[i + 2]};
  }

  TSmartPtr<CDrawPlate> m_spPlate;
  TSmartPtr<CDraw2D> m_spUI;
  UISetup m_Setup;
  SUIDrawContext m_Context;
};

}  // namespace vost::test

#pragma once

// The 2D drawer over the OpenGL ES device: a factory context whose texture
// manager uploads to GL, a tile map set as the application's plate registry,
// and a render target with a drawer over it, read back with rows from the top.

#include "../../gles/ShaderSupportGLES.h"
#include "app/EngineGameApp.h"
#include "draw2d/DrawBase.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/TileMap.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vost::test {

class CDrawGLESTest : public CEngineShaderTest {
 protected:
  static CTextureManagerBase* MakeManager() {
    return new (std::nothrow) CTextureManager(0, &CTextureBackEndGLES::Get());
  }

  void SetUp() override {
    CEngineShaderTest::SetUp();
    if (HasFatalFailure()) return;
    CFactoryHolders::SetTextureManagerCreator(&MakeManager);
    m_pContext = new CFactoryContext();
    m_spTiles = new CTileMap(true);
    m_App.SetPlateRegistry(m_spTiles.Get());
  }
  /// Subclasses release what they hold on plates and fonts first.
  void TearDown() override {
    m_spDraw.Reset();
    m_spTarget.Reset();
    m_App.SetPlateRegistry(nullptr);
    m_spTiles.Reset();
    delete m_pContext;
    m_pContext = nullptr;
    CFactoryHolders::Clear();
    CEngineShaderTest::TearDown();
  }

  /// A `width` x `height` target and a drawer whose screen covers it.
  void MakeTargetAndDrawer(u32 width, u32 height, CFontRegistry* fonts) {
    SRenderTargetDesc desc;
    desc.m_uFlags = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
    desc.m_uWidth = width;
    desc.m_uHeight = height;
    m_spTarget = Device().CreateRenderTarget(desc);
    ASSERT_TRUE(m_spTarget);
    m_uWidth = width;
    m_uHeight = height;
    m_spDraw = new CDrawBase(2048, true, 1.0f, 1.0f);
    m_spDraw->Init(fonts, m_spTiles.Get(), false);
    m_spDraw->SetScreenSize(Rect{0, 0, float(width), float(height)}, false);
  }

  /// Clears the target to opaque black and runs `draw` inside a bracket;
  /// returns the target's pixels, RGBA rows from the top.
  template <typename F>
  std::vector<u8> Render(F&& draw) {
    Device().SetClearColor({1, 0, 0, 0});
    Device().SetRenderTarget(m_spTarget.Get(), true, true);
    Draw_Begin(m_spDraw.Get());
    draw(*m_spDraw);
    Draw_End(m_spDraw.Get(), 0);
    const size_t rowBytes = size_t(m_uWidth) * 4;
    std::vector<u8> bottomUp(rowBytes * m_uHeight);
    glReadPixels(0, 0, GLsizei(m_uWidth), GLsizei(m_uHeight), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    Device().SetRenderTarget(nullptr, false, false);
    std::vector<u8> rows(bottomUp.size());
    for (u32 y = 0; y < m_uHeight; ++y) {
      std::memcpy(&rows[y * rowBytes], &bottomUp[(m_uHeight - 1 - y) * rowBytes], rowBytes);
    }
    return rows;
  }

  CEngineGameApp m_App{nullptr};
  CFactoryContext* m_pContext = nullptr;
  TSmartPtr<CTileMap> m_spTiles;
  TSmartPtr<IRenderTarget> m_spTarget;
  TSmartPtr<CDrawBase> m_spDraw;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
};

}  // namespace vost::test

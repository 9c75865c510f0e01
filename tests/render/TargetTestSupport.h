#pragma once

// Render targets without a GPU: a target that only knows its size, a device
// that makes them and records the target calls made on it (over any device
// class), and a platform
// whose main target and device type the test sets.

#include "platform/Platform.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"
#include "render/ShaderGaussianBlur.h"

#include <vector>

namespace vost::test {

class CSizedTarget : public IRenderTarget {
 public:
  explicit CSizedTarget(const SRenderTargetDesc& desc) : m_Desc(desc) {}
  bool IsValid() override { return true; }
  u32 GetWidth() override { return m_Desc.m_uWidth; }
  u32 GetHeight() override { return m_Desc.m_uHeight; }
  bool Create(const SRenderTargetDesc& desc) override {
    m_Desc = desc;
    return true;
  }
  CTexture* GetAsTexture() override { return nullptr; }
  u32 GetSampleCount() override { return 1; }
  void Finish() override {}
  void Bind() override {}
  bool AttachCubeFace(u32) override { return false; }
  void BindTexture() override {}
  void BindTextureUnit(u32) override {}
  bool HasDepth() override { return false; }
  bool HasStencil() override { return false; }
  i32 GetType() override { return kTypeColor; }
  u32 GetInternalFormat() override { return 0; }

  SRenderTargetDesc m_Desc;
};

/// Over `Base`, so a device that records draws can record targets too.
template <typename Base = CRenderDevice>
class TTargetDevice : public Base {
 public:
  struct SCopy {
    IRenderTarget* m_pSource;
    IRenderTarget* m_pDestination;
    u32 m_uTaps;
    Vec2 m_vStep;
  };
  struct SBind {
    IRenderTarget* m_pTarget;
    bool m_bColor;
    bool m_bDepth;
  };

  u32 GetWidth() override { return m_uWidth; }
  u32 GetHeight() override { return m_uHeight; }
  TSmartPtr<IRenderTarget> CreateRenderTarget(const SRenderTargetDesc& desc) override {
    m_aCreated.push_back(desc);
    for (u32 flags : m_aRefusedFlags) {
      if (desc.m_uFlags == flags) return TSmartPtr<IRenderTarget>();
    }
    return TSmartPtr<IRenderTarget>(new CSizedTarget(desc));
  }
  IRenderTarget* SetRenderTarget(IRenderTarget* target, bool color, bool depth) override {
    m_aBinds.push_back({target, color, depth});
    return nullptr;
  }
  void CopyTarget(IRenderTarget* source, IRenderTarget* destination, CShader* shader) override {
    const auto* blur = static_cast<const CShaderGaussianBlur*>(shader);
    m_aCopies.push_back({source, destination, blur ? blur->m_uTaps : 0, blur ? blur->m_vStep : Vec2{}});
  }
  void DrawTarget(IRenderTarget* source, CShader*) override { m_aDrawn.push_back(source); }
  void SetClearColor(const Color4& color) override { m_ClearColor = color; }

  u32 m_uWidth = 1024;
  u32 m_uHeight = 768;
  std::vector<u32> m_aRefusedFlags;
  std::vector<SRenderTargetDesc> m_aCreated;
  std::vector<SBind> m_aBinds;
  std::vector<SCopy> m_aCopies;
  std::vector<IRenderTarget*> m_aDrawn;
  Color4 m_ClearColor;
};

using CTargetDevice = TTargetDevice<>;

/// Installed as the platform for its life.
class CTargetPlatform : public CPlatform {
 public:
  CTargetPlatform() { SetInstance(this); }
  IRenderTarget* GetDefaultRenderTarget() override { return m_pMain; }
  u32 GetDeviceId() override { return m_uDevice; }

  IRenderTarget* m_pMain = nullptr;
  u32 m_uDevice = kUnknownDeviceId;
};

}  // namespace vost::test

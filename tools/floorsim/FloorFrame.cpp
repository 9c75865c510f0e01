// floorsim's pictures: the frame the world draws after the ticks, and the
// two targets of its shadow and light-map passes.

#include "FloorDriver.h"

#include "files/StdFileStream.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformDisplay.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"

#include <cstdio>

namespace vost {

namespace {

/// The target's pixels (the bound target when null) as a TGA file.
bool CaptureTGA(CRenderDevice& device, IRenderTarget* target, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  CStdFileStream stream;
  stream.Attach(file, false, true);
  const bool captured = device.CaptureToStream(target, &stream);
  return std::fclose(file) == 0 && captured;
}

}  // namespace

bool CFloorSim::WriteFrame(const std::string& path) {
  CRenderDevice* device = CRenderDevice::Get();
  CLinuxGLSurface* view = Platform::GetDisplaySurface();
  CGameWorld* world = GetWorld();
  if (!device || !view || !view->IsValid() || !world || !world->m_spChaseCamera) {
    m_sError = "nothing to draw the frame with";
    return false;
  }
  // The play state's frame: the view cleared to black, then the world as
  // the chase camera sees it.
  device->BeginFrame();
  device->SetClearColor(Color4{1, 0, 0, 0});
  device->SetRenderTarget(nullptr, true, true);
  world->Render(world->m_spChaseCamera.Get(), 0);
  device->FlushQueues(0);
  device->EndFrame();
  if (view->WritePNG(path.c_str(), &m_sError)) return true;
  m_sError = "cannot write " + path + ": " + m_sError;
  return false;
}

bool CFloorSim::WriteTargets(const std::string& folder) {
  CRenderDevice* device = CRenderDevice::Get();
  CGameWorld* world = GetWorld();
  CWorldRenderEnv* env = world ? world->m_spRenderEnv.Get() : nullptr;
  if (!device || !env || !env->m_spShadowTarget || !env->m_spLightMapTarget) {
    m_sError = "the world has no shadow or light-map target";
    return false;
  }
  // A depth texture cannot be read back: it is sampled into colour.
  IRenderTarget* shadow = env->m_spShadowTarget.Get();
  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeColor;
  desc.m_uFlags = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  desc.m_uWidth = shadow->GetWidth();
  desc.m_uHeight = shadow->GetHeight();
  TSmartPtr<IRenderTarget> depth = device->CreateRenderTarget(desc);
  if (!depth) {
    m_sError = "no colour target to sample the shadow target into";
    return false;
  }
  device->CopyTarget(shadow, depth.Get(), nullptr);
  const std::string shadowPath = folder + "/shadow.tga";
  const std::string lightMapPath = folder + "/lightmap.tga";
  const bool written =
      CaptureTGA(*device, depth.Get(), shadowPath) && CaptureTGA(*device, env->m_spLightMapTarget.Get(), lightMapPath);
  device->SetRenderTarget(nullptr, false, false);
  if (!written) m_sError = "cannot write the targets into " + folder;
  return written;
}

}  // namespace vost

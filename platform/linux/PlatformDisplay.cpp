#include "platform/linux/PlatformDisplay.h"

#include "files/FileSystem.h"
#include "foundation/String.h"
#include "platform/Platform.h"
#include "platform/ProjectInfo.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformCallbackHub.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/VOSTMetalView.h"
#include "platform/linux/WindowPresenter.h"
#include "render/Image.h"
#include "render/PNGLoader.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost::Platform {

namespace {

CLinuxGLSurface* g_pDisplay = nullptr;
VOSTMetalView* g_pMetalView = nullptr;
IMetalLayer* g_pMetalLayer = nullptr;
CWindowPresenter* g_pWindow = nullptr;
u32 g_uiWindowFrames = 0;
bool g_bDeferred = false;
bool g_bWaiting = false;

/// The OpenGL ES level of a graphics type; 0 for a type without GL.
i64 InterfaceLevel(u32 graphicsType) {
  switch (graphicsType) {
    case kGraphicsGLES1:
      return 1;
    case kGraphicsGLES2:
      return 2;
    case kGraphicsGLES3:
      return 3;
    default:
      return 0;
  }
}

struct SSplashRow {
  const char* m_pszFile;
  float m_fLongSide;
  float m_fShortSide;
};

// In the phone's order; the 1330 row is its own (a 1334-pixel screen still
// finds it nearest).
constexpr SSplashRow kSplashRows[] = {
    {"Default.png", 480.0f, 320.0f},
    {"Default@2x.png", 960.0f, 640.0f},
    {"Default-568h@2x.png", 1136.0f, 640.0f},
    {"Default-667h@2x.png", 1330.0f, 750.0f},
    {"Default-736h@3x.png", 2208.0f, 1242.0f},
    {"Default-Landscape~ipad.png", 1024.0f, 768.0f},
    {"Default-Landscape@2x~ipad.png", 2048.0f, 1536.0f},
};

/// The launch picture `file` from the data folder; null, with the reason in
/// `why`, when it cannot be read.
TSmartPtr<CImage> ReadSplashPicture(const char* file, String& why) {
  CPlatform* platform = CPlatform::Get();
  CFileSystem* files = platform ? platform->GetFileDevice() : nullptr;
  if (!files) {
    why.Format("'%s': there is no data folder", file);
    return nullptr;
  }
  const String name = files->NameForMessage(file);
  TSmartPtr<IFile> opened = files->Open(file, false);
  TSmartPtr<CPNGLoader> loader = opened ? new (std::nothrow) CPNGLoader() : nullptr;
  String reason("it cannot be opened");
  TSmartPtr<CImage> picture;
  if (loader) picture = loader->LoadExplained(opened->GetStream(), String(file), reason);
  if (!picture) why.Format("%s: %s", name.GetCStr(), opened && !loader ? "out of memory" : reason.GetCStr());
  return picture;
}

/// Lays the launch picture `file` over the whole display where
/// PlaceSplashPicture puts it. False, with the reason in `why`, when it
/// cannot be read, scaled or kept.
bool PutSplashOver(const char* file, u32 tag, String& why) {
  TSmartPtr<CImage> picture = ReadSplashPicture(file, why);
  if (!picture) return false;
  const u32 fileWidth = picture->GetWidth(), fileHeight = picture->GetHeight();
  const SSplashPlacement place =
      PlaceSplashPicture(fileWidth, fileHeight, g_pDisplay->GetWidth(), g_pDisplay->GetHeight());
  const bool scaled =
      (place.m_uWidth == fileWidth && place.m_uHeight == fileHeight) || picture->Scale(place.m_uWidth, place.m_uHeight);
  if (scaled && AddView(tag, place.m_iLeft, place.m_iTop, place.m_uWidth, place.m_uHeight, picture->GetPixels())) {
    return true;
  }
  why.Format("'%s': its %ux%u pixels cannot be scaled to %ux%u and kept", file, fileWidth, fileHeight, place.m_uWidth,
             place.m_uHeight);
  return false;
}

/// Replaces the view with `tag` by the launch picture `file` over the
/// display. A picture that cannot be shown leaves none, which is no reason
/// to fail the start: the log says why.
void AddSplashScreen(const char* file, u32 tag) {
  RemoveViewWithTag(tag, 0.0f);
  if (!file || !g_pDisplay) return;
  String why;
  if (PutSplashOver(file, tag, why)) return;
  String line;
  line.Format("display: no launch picture: %s", why.GetCStr());
  Log(line.GetCStr());
}

/// The Metal view of `width` x `height` on the installed layer, made the
/// platform's view target; none without a layer, as a surface that cannot
/// be made.
void CreateMetalView(u32 width, u32 height) {
  if (!g_pMetalLayer) {
    Log("display: no Metal layer to draw on");
    return;
  }
  // There is no screen here: the view's frame is the display's own size.
  g_pMetalView = new (std::nothrow) VOSTMetalView(width, height, width, height, *g_pMetalLayer);
  if (!g_pMetalView) return;
  if (CPlatform* platform = CPlatform::Get()) platform->SetDefaultRenderTarget(g_pMetalView->GetRenderTarget());
}

void DestroyMetalView() {
  if (!g_pMetalView) return;
  CPlatform* platform = CPlatform::Get();
  if (platform && platform->GetDefaultRenderTarget() == g_pMetalView->GetRenderTarget()) {
    platform->SetDefaultRenderTarget(nullptr);
  }
  delete g_pMetalView;
  g_pMetalView = nullptr;
}

}  // namespace

SSplashPlacement PlaceSplashPicture(u32 pictureWidth, u32 pictureHeight, u32 displayWidth, u32 displayHeight) {
  SSplashPlacement place;
  if (pictureWidth == 0 || pictureHeight == 0) return place;
  const float scale = std::max(static_cast<float>(displayWidth) / static_cast<float>(pictureWidth),
                               static_cast<float>(displayHeight) / static_cast<float>(pictureHeight));
  place.m_uWidth = std::max(displayWidth, static_cast<u32>(std::lround(static_cast<float>(pictureWidth) * scale)));
  place.m_uHeight = std::max(displayHeight, static_cast<u32>(std::lround(static_cast<float>(pictureHeight) * scale)));
  place.m_iLeft = (static_cast<i32>(displayWidth) - static_cast<i32>(place.m_uWidth)) / 2;
  place.m_iTop = (static_cast<i32>(displayHeight) - static_cast<i32>(place.m_uHeight)) / 2;
  return place;
}

const char* GetSplashScreenFileName(float pixels) {
  const char* chosen = nullptr;
  i64 best = 2147483647;
  for (const SSplashRow& row : kSplashRows) {
    const float gap = std::fabs(row.m_fLongSide - pixels);
    // NaN and distances beyond any screen are never nearer.
    if (!(gap < 2147483647.0f)) continue;
    const i64 distance = static_cast<i64>(gap);
    if (distance == 0) return row.m_pszFile;
    if (distance < best) {
      best = distance;
      chosen = row.m_pszFile;
    }
  }
  return chosen;
}

bool CreateDisplay(const CProjectInfo& config) {
  if (config.m_uiGraphicsType > kGraphicsMetal) return false;
  i32 width = config.m_iScreenWidth;
  i32 height = config.m_iScreenHeight;
  if (width < 1 || height < 1) {
    width = config.m_iRenderWidth;
    height = config.m_iRenderHeight;
  }
  const i32 longSide = std::max(width, height);
  const i32 shortSide = std::min(width, height);
  DestroyDisplay();
  if (shortSide < 1) return true;
  if (config.m_uiGraphicsType == kGraphicsMetal) {
    CreateMetalView(static_cast<u32>(longSide), static_cast<u32>(shortSide));
    return true;
  }
  const i64 level = InterfaceLevel(config.m_uiGraphicsType);

  CLinuxGLContext& context = CLinuxGLContext::GetShared();
  context.SetAPI(level);
  if (context.SetCurrentContext() == EGL_NO_CONTEXT) {
    String line;
    line.Format("display: no OpenGL ES %d context: %s", static_cast<i32>(level), context.GetFailure());
    Log(line.GetCStr());
    return true;
  }
  CLinuxGLSurface* surface = new (std::nothrow) CLinuxGLSurface();
  if (surface && surface->Create(static_cast<u32>(longSide), static_cast<u32>(shortSide))) {
    g_pDisplay = surface;
  } else {
    delete surface;
  }
  // Only a window shows the views: headless there is no picture to read.
  if (g_pDisplay && g_pWindow) {
    AddSplashScreen(GetSplashScreenFileName(static_cast<float>(longSide)), CPlatform::kSplashViewTag);
  }
  return true;
}

void DestroyDisplay() {
  delete g_pDisplay;
  g_pDisplay = nullptr;
  DestroyMetalView();
}

CLinuxGLSurface* GetDisplaySurface() { return g_pDisplay; }

VOSTMetalView* GetMetalView() { return g_pMetalView; }

bool GetDisplaySize(u32& width, u32& height) {
  if (g_pMetalView) {
    width = g_pMetalView->GetTargetWidth();
    height = g_pMetalView->GetTargetHeight();
    return true;
  }
  if (!g_pDisplay || !g_pDisplay->IsValid()) return false;
  width = g_pDisplay->GetWidth();
  height = g_pDisplay->GetHeight();
  return true;
}

void SetMetalLayer(IMetalLayer* layer) { g_pMetalLayer = layer; }

void PresentDisplay() {
  if (g_pMetalView) {
    g_pMetalView->DrawView();
    return;
  }
  if (!g_pDisplay) return;
  if (!g_pWindow) {
    g_pDisplay->PaceFrame();
    return;
  }
  if (!g_bDeferred) {
    if (g_pWindow->Present(*g_pDisplay)) ++g_uiWindowFrames;
    return;
  }
  if (!g_pWindow->Takes(*g_pDisplay)) return;
  g_bWaiting = true;
  ++g_uiWindowFrames;
}

void DeferPresents(bool defer) {
  if (!defer) FinishPresent();
  g_bDeferred = defer;
}

void FinishPresent() {
  if (g_bWaiting && g_pDisplay && g_pWindow) g_pWindow->Present(*g_pDisplay);
  g_bWaiting = false;
}

void AttachWindow(CWindowPresenter* presenter) {
  g_pWindow = presenter;
  g_uiWindowFrames = 0;
  g_bWaiting = false;
}

u32 GetPresentedFrameCount() { return g_uiWindowFrames; }

SDL_Window* GetAttachedWindow() { return g_pWindow ? g_pWindow->GetWindow() : nullptr; }

void ShowAlert(const char* title, const char* message) {
  if (CPlatformCallbackHub* hub = GetCallbackHub()) hub->ShowMessage(message, title);
}

}  // namespace vost::Platform

/*
 * Supplies the base platform: the pointer to the current one, answers for a platform lacking a
 * feature, and a few helpers built on the screen, touch and device queries. SetInstance publishes
 * a platform and registers a single host object, through which the online services reach whichever
 * platform is current at the time of each call. The destructor withdraws the pointer again if it
 * still names the dying platform.
 */
#include "platform/Platform.h"

#include "foundation/ProxyObject.h"
#include "online/OnlineHost.h"

namespace vost {

VOST_DEFINE_RTTI(CPlatform, "CPlatform", IObject);

CPlatform* CPlatform::ms_pInstance = nullptr;

namespace {

// The online services' view of whichever platform is current; with none
// they get no context and no service.
class CPlatformOnlineHost final : public IOnlineHost {
 public:
  CContext* GetEngineContext() override {
    CPlatform* platform = CPlatform::Get();
    return platform ? platform->GetEngineContext() : nullptr;
  }
  CLeaderboards* GetLeaderboards() override {
    CPlatform* platform = CPlatform::Get();
    return platform ? platform->GetLeaderboards() : nullptr;
  }
};

CPlatformOnlineHost g_OnlineHost;

}  // namespace

// Passing null leaves no current platform; the host stays registered and then answers null.
void CPlatform::SetInstance(CPlatform* platform) {
  ms_pInstance = platform;
  IOnlineHost::Set(&g_OnlineHost);
}

CPlatform::CPlatform() = default;

// Destroying an old platform after its successor was set leaves the successor current.
CPlatform::~CPlatform() {
  // A platform that is gone must not be found any more.
  if (ms_pInstance == this) ms_pInstance = nullptr;
  CProxyObject::ShutdownPool();
}

float CPlatform::GetScreenAspect() {
  const i32 height = GetScreenHeight();
  if (height < 1) return 1.0f;
  // Divided as floats: 1024 by 768 gives 1.33, where integers would give 1.
  return static_cast<float>(GetScreenWidth()) / static_cast<float>(height);
}

float CPlatform::GetAxisValue(u32) { return 0.0f; }

bool CPlatform::IsKeyDown(u32) { return false; }

const SPointerState& CPlatform::GetPointerState() {
  static const SPointerState kNoPointer;
  return kNoPointer;
}

void CPlatform::OnTouch(u32, float, float) {}

bool CPlatform::FindTouchInRect(const STouchRect& rect, u32* kind, Vec2* pos) {
  STouchRecord record;
  if (!m_Touches.FindInRect(rect, kind, &record)) return false;
  if (pos) *pos = Vec2{static_cast<float>(record.m_iX), static_cast<float>(record.m_iY)};
  return true;
}

bool CPlatform::GetTouchAt(u32 index, Vec2* pos, Vec2* start, u32* id) {
  return m_Touches.GetAt(index, pos, start, nullptr, id);
}

bool CPlatform::GetTouchAt(u32 index, Vec2* pos, Vec2* start, Vec2* delta, u32* id) {
  return m_Touches.GetAt(index, pos, start, delta, id);
}

void CPlatform::SetTouchLog(ILog*) {}

void CPlatform::SetOrientation(u32) {}

bool CPlatform::IsOrientationAllowed(u32) { return true; }

void CPlatform::SetAllowedOrientations(u32) {}

bool CPlatform::GetLanguage(String& out) {
  // The text is filled in although the answer is false, so a caller ignoring the result still gets
  // a language.
  out = "en";
  return false;
}

void CPlatform::SetDefaultRenderTarget(IRenderTarget*) {}

bool CPlatform::IsFeatureSupported(u32) { return false; }

void CPlatform::SetPlatformFlag(u8) {}

i32 CPlatform::ShowMessage(const char*, const char*, ...) { return 1; }

i32 CPlatform::ShowMessage(u32, const char*, const char*, ...) { return 1; }

void CPlatform::StepTimed(float) {}

void CPlatform::StopAfter(float) {}

void CPlatform::SetEngineContext(CContext*) {}

void CPlatform::BroadcastTouch(const STouchEvent&) {}

void CPlatform::Log(const char*) {}

bool CPlatform::OpenURL(const String&, bool) { return false; }

void CPlatform::LogAnalyticsEvent(const String&, const TArray<CEventParam>&) {}

bool CPlatform::IsTallScreen() {
  SDeviceInfo device;
  // An unlisted machine name counts as not tall, since the flags are read only after a match.
  return m_DeviceTable.FindModel(GetMachineName(), device) && (device.m_uiFlags & SDeviceInfo::kFlagTall) != 0;
}

Vec2 CPlatform::GetRenderSize() {
  return Vec2{static_cast<float>(GetRenderWidth()), static_cast<float>(GetRenderHeight())};
}

Vec2 CPlatform::GetCenteredOrigin(const Vec2& size) {
  const Vec2 render = GetRenderSize();
  // Half the leftover space goes on each side: 800 by 600 in 1024 by 768 starts at (112, 84), and
  // a size larger than the render area gives negative coordinates.
  return Vec2{(render.x - size.x) * 0.5f, (render.y - size.y) * 0.5f};
}

}  // namespace vost

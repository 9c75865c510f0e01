#pragma once

// The camera tests' platform: a 1024 x 768 screen, input codes the test
// holds down, a pointer whose buttons it presses, a controller stick it
// places and a random source of its own; and a render device that keeps the
// last view it was handed.

#include "foundation/MathConstants.h"
#include "gameworld/BareServices.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"

#include <set>

namespace vost::test {

/// A controller whose every stick reads (m_fX, m_fY), up positive.
class CStickDevice : public CInputDevice {
 public:
  bool ReadStick(u32, float& x, float& y, float& z, u32 stick) override {
    m_uLastStick = stick;
    x = m_fX;
    y = m_fY;
    z = 0.0f;
    return true;
  }
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  u32 m_uLastStick = 99;
};

class CCameraPlatform : public CPlatform {
 public:
  CCameraPlatform() {
    SetScreenWidth(1024);
    SetScreenHeight(768);
    SetInstance(this);
  }
  float GetAxisValue(u32 code) override { return m_Held.count(code) ? 1.0f : 0.0f; }
  const SPointerState& GetPointerState() override { return m_Pointer; }
  CInputDevice* GetInputDevice() override { return &m_Stick; }
  void Log(const char*) override {}

  std::set<u32> m_Held;
  SPointerState m_Pointer;
  CStickDevice m_Stick;
};

/// Services that read the platform's input codes and answer nothing else.
class CInputServices : public CBareServices {
 public:
  explicit CInputServices(CPlatform& platform) : m_rPlatform(platform) {}
  float ReadAxis(u32 code) override { return m_rPlatform.GetAxisValue(code); }
  bool ReadButton(u32 code) override { return m_rPlatform.IsKeyDown(code); }

 private:
  CPlatform& m_rPlatform;
};

/// Keeps the last view matrix it was handed and counts the views and
/// projections handed over.
class CViewDevice : public CRenderDevice {
 public:
  CViewDevice() { CRenderDevice::Set(this); }
  ~CViewDevice() override { CRenderDevice::Set(nullptr); }
  void SetView(const Matrix43& view) override {
    m_View = view;
    ++m_iViews;
  }
  void SetProjection(const Mat44&) override { ++m_iProjections; }
  Matrix43 m_View = kMatrix43Identity;
  int m_iViews = 0;
  int m_iProjections = 0;
};

}  // namespace vost::test

#pragma once

// Helpers of the renderer tests: a device that records what reaches its back
// end, installed as the global device for the test's life.

#include "foundation/Matrix.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vost::test {

/// One DrawEntry as the back end saw it; the record's m_uShaderParam tells
/// the tests' records apart.
struct SDrawn {
  u32 m_uTag;
  u32 m_uFlags;
  u32 m_uFirst;
  u32 m_uCount;
  u32 m_uPrimitive;
  const Matrix43* m_pAuxMatrix0;
};

class CRecordingDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) override {
    m_aDrawn.push_back({record.m_uShaderParam, record.m_uFlags, first, count, primitive, record.m_pAuxMatrix0});
  }
  u32 GetWidth() override { return m_uWidth; }
  u32 GetHeight() override { return m_uHeight; }
  void SetScissor(i32 x, i32 y, i32 w, i32 h) override { m_aScissor = {x, y, w, h}; }
  void SetProjection(const Mat44& projection) override { m_Projection = projection; }
  void SetWorld(const Matrix43* world) override { m_pWorld = world; }
  const Matrix43* GetWorld() override { return m_pWorld; }

  std::vector<u32> DrawnTags() const {
    std::vector<u32> tags;
    for (const SDrawn& d : m_aDrawn) tags.push_back(d.m_uTag);
    return tags;
  }

  std::vector<SDrawn> m_aDrawn;
  u32 m_uWidth = 320;
  u32 m_uHeight = 480;
  std::vector<i32> m_aScissor;
  Mat44 m_Projection;
  const Matrix43* m_pWorld = nullptr;
};

/// Installs a fresh device of type T as the global one for each test.
template <typename T>
class TDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three queues of records make a large object: on the heap.
    m_spDevice = std::make_unique<T>();
    CRenderDevice::Set(m_spDevice.get());
  }
  void TearDown() override { m_spDevice.reset(); }

  T& Device() { return *m_spDevice; }

 private:
  std::unique_ptr<T> m_spDevice;
};

}  // namespace vost::test

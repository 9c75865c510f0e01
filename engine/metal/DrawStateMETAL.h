#pragma once

// SDrawStateMETAL: the depth, stencil and cull values the draws want, in
// Metal's numbering. Shaders write them before a draw and undo their
// exceptions after it; the device turns them into state objects at the draw.
// They survive encoder changes and are sent again after a reset because the
// bound values were cleared. Plain values; main thread only.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"

namespace vost {

struct SDrawStateMETAL {
  bool m_bDepthWrite = true;
  u64 m_uDepthCompare = kMTLCompareAlways;
  /// kMTLCompareNever: stencil off.
  u64 m_uStencilCompare = kMTLCompareNever;
  /// Also the depth-fail operation.
  u64 m_uStencilPass = 0;
  u64 m_uStencilFail = 0;
  u32 m_uStencilReference = 0;
  /// 0 none, 1 front faces, 2 back faces culled.
  u64 m_uCullMode = 0;
  /// The compare the depth test uses while it is on (SetDepthGreater).
  u64 m_uTestCompare = kMTLCompareLessEqual;

  /// The test's compare when on (less-or-equal unless SetDepthGreater asked
  /// for greater), always when off. Turning the test off and on again keeps
  /// the compare, as a depth-test switch does on OpenGL ES.
  void EnableDepthTest(bool on) { m_uDepthCompare = on ? m_uTestCompare : kMTLCompareAlways; }
  /// Greater when on, less-or-equal when off; also the test's compare from
  /// now on.
  void SetDepthGreater(bool on) { m_uDepthCompare = m_uTestCompare = on ? kMTLCompareGreater : kMTLCompareLessEqual; }
  /// Compare 0 (stencil off) stores 0 for both operations.
  void SetStencil(u64 compare, u64 passOperation, u64 failOperation, u32 reference) {
    m_uStencilCompare = compare;
    m_uStencilPass = compare != kMTLCompareNever ? passOperation : 0;
    m_uStencilFail = compare != kMTLCompareNever ? failOperation : 0;
    m_uStencilReference = reference;
  }
};

}  // namespace vost

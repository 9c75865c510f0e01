#include "render/RenderBufferData.h"

#include "foundation/Memory.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(IRenderBufferData, "IRenderBufferData", IObject);
VOST_DEFINE_RTTI(CRenderBufferData, "CRenderBufferData", IRenderBufferData);

CRenderBufferData::CRenderBufferData(u32 size) {
  m_pData = static_cast<u8*>(Alloc(size > 0 ? size : 1));
  if (!m_pData) return;
  std::memset(m_pData, 0, size > 0 ? size : 1);
  m_uSize = size;
}

CRenderBufferData::~CRenderBufferData() { Free(m_pData); }

}  // namespace vost

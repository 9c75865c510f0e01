/*
 * Points the cull context's submit reference at a block for one scope. Nested swaps must end in
 * reverse order, since each puts back the pointer it found at its start.
 */
#include "scenegraph/SGCullContext.h"
#include "shaders/ASInstanceEnv.h"

namespace vost {

CASInstanceEnvSwap::CASInstanceEnvSwap(CSGCullContext* context, CASInstanceEnv* block) {
  if (!context || !block) return;
  m_pContext = context;
  m_pPrevious = context->m_SubmitRef;
  if (const CASInstanceEnv* previous = KindCast<CASInstanceEnv>(m_pPrevious)) {
    block->m_wpRenderEnv = previous->m_wpRenderEnv;
  } else {
    block->m_wpRenderEnv.Reset();
  }
  context->m_SubmitRef = block;
}

CASInstanceEnvSwap::~CASInstanceEnvSwap() {
  if (m_pContext) m_pContext->m_SubmitRef = m_pPrevious;
}

}  // namespace vost

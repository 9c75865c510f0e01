/*
 * Installs a scale and offset on a 2D drawer's vertex callback, with the transform itself as the
 * callback's data.
 */
#include "hud/UIVertexTransform.h"

#include "draw2d/DrawBase.h"

namespace vost {

void UIVertexTransform::Attach(CDrawBase* draw) {
  if (CDrawBase* attached = m_Draw.Get()) attached->ClearVertexCallback();
  m_Draw.Reset();
  if (!draw) return;
  m_Draw = draw;
  // The callback gets this record's raw address, so the record must stay in place until detached.
  draw->SetVertexCallback(&UIVertexTransform::Apply, this);
}

void UIVertexTransform::Apply(float* x, float* y, float*, float*, u32*, void* data) {
  const UIVertexTransform* transform = static_cast<const UIVertexTransform*>(data);
  if (!transform) return;
  *x = *x * transform->m_vScale.x + transform->m_vOffset.x;
  *y = *y * transform->m_vScale.y + transform->m_vOffset.y;
}

}  // namespace vost

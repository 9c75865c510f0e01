/*
 * Keeps the holder count of the proxies balanced: a token adds a holder for the proxy it takes and
 * releases it when it is reassigned or destroyed.
 */
#include "ai/AIToken.h"

#include "foundation/RefObject.h"

namespace vost {

CAIToken::CAIToken(CRefObject* object) {
  if (!object) return;
  m_pProxy = CProxyObject::Get(object);
  if (m_pProxy) m_pProxy->AddHolder();
}

CAIToken::CAIToken(const CAIToken& other) : m_pTask(other.m_pTask), m_pProxy(other.m_pProxy) {
  if (m_pProxy) m_pProxy->AddHolder();
}

CAIToken& CAIToken::operator=(const CAIToken& other) {
  if (this == &other) return *this;
  // The new holder is added and both fields are copied before the old proxy is released, so
  // `other` is not read after that.
  if (other.m_pProxy) other.m_pProxy->AddHolder();
  CProxyObject* old = m_pProxy;
  m_pTask = other.m_pTask;
  m_pProxy = other.m_pProxy;
  if (old) CProxyObject::Release(old);
  return *this;
}

CAIToken::~CAIToken() {
  if (m_pProxy) CProxyObject::Release(m_pProxy);
}

}  // namespace vost

/*
 * Installs the context's animation manager as the current one and withdraws it on destruction.
 */
#include "gameapp/AppContext.h"

#include "social/PhotoCache.h"
#include "social/Social.h"

namespace vost {

CAppContext::CAppContext() : m_spAnimations(CAnimManager::Create()) { CAnimManager::SetCurrent(m_spAnimations.Get()); }

CAppContext::~CAppContext() {
  // Another manager made current since then stays in place.
  if (CAnimManager::GetCurrent() == m_spAnimations.Get()) CAnimManager::SetCurrent(nullptr);
}

}  // namespace vost

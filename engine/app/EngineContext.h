#pragma once

// CContext: the small object the platform passes with every event it fires,
// so that a listener can reach the platform. CEngineContext is the one the
// engine application makes at start-up and hands to the platform; before
// that the platform's start-up passes a plain CContext of its own.
//
// The platform that is handed a context owns it (and deletes the one it
// replaces); the platform pointer is not owned. No allocation; the values are
// set once and only read afterwards, from any thread.

#include "foundation/Object.h"

namespace vost {

class CPlatform;

class CContext : public IObject {
  VOST_DECLARE_RTTI()

 public:
  explicit CContext(CPlatform* platform) : m_pPlatform(platform) {}
  CContext(const CContext&) = delete;
  CContext& operator=(const CContext&) = delete;

  CPlatform* GetPlatform() const { return m_pPlatform; }

 private:
  CPlatform* m_pPlatform;
};

class CEngineContext : public CContext {
  VOST_DECLARE_RTTI()

 public:
  using CContext::CContext;
};

}  // namespace vost

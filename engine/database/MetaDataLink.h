#pragma once

// CMetaDataLink: a weak link to a property bag that reads parameters through
// it. The link never keeps the bag alive; once the bag is destroyed (or while
// no bag is set) every getter gives the caller's default. Besides the link it
// carries one word, its id, which belongs to whoever made it.
//
// Allocates nothing of its own; the bag's weak-reference proxy is made on the
// first SetTarget. Main thread only, like the bags it reads.

#include "database/MetaData.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CMetaDataLink {
 public:
  explicit CMetaDataLink(u32 id = 0) : m_uId(id) {}

  u32 GetId() const { return m_uId; }

  /// Points the link at `target`; null clears it.
  void SetTarget(CMetaData* target) { m_target = target; }
  CMetaData* GetTarget() const { return m_target.Get(); }

  /// The bag's string; valid while the bag keeps that entry.
  const String& GetString(const char* name, const String& def) const {
    const CMetaData* bag = m_target.Get();
    return bag ? bag->GetString(name, def) : def;
  }
  u32 GetUI32(const char* name, u32 def) const {
    const CMetaData* bag = m_target.Get();
    return bag ? bag->GetUI32(name, def) : def;
  }
  Vec2 GetVec2(const char* name, const Vec2& def) const {
    const CMetaData* bag = m_target.Get();
    return bag ? bag->GetVec2(name, def) : def;
  }

 private:
  u32 m_uId;
  TWeakPtr<CMetaData> m_target;
};

}  // namespace vost

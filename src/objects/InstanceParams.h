#pragma once

// CInstanceParams: the parameters of a spawn instance as the placed
// objects read them. A locator collected from a level's scene carries them
// itself; the one the world spawns for a level's locator node
// (IDBGameLocator, its m_Def) leaves them on that node. A parameter the
// locator has itself wins. Writes go to the locator node when there is one,
// so that later spawns of it read them, else to the locator.
//
// A view: holds the locator by reference for the length of one placement.
// Main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CMetaData;
class CWorldLocator;

class CInstanceParams {
 public:
  explicit CInstanceParams(const CWorldLocator& instance);

  bool GetBool(const char* key, bool otherwise) const;
  float GetReal(const char* key, float otherwise) const;
  i32 GetInt(const char* key, i32 otherwise) const;
  const String& GetString(const char* key, const String& otherwise) const;
  void SetString(const char* key, const char* value) const;

 private:
  const CMetaData& Source(const char* key) const;

  const CWorldLocator& m_Instance;
  /// The level's locator node behind the instance; null for none.
  CMetaData* m_pNode = nullptr;
};

}  // namespace vost

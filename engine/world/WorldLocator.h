#pragma once

// CWorldLocator ("WOLO"): a spawn instance, a named transform with the
// definition to spawn there. The world collects locators from the level's
// scene, the game fills them when it spawns at run time, every spawned
// object's ApplyInstance receives one, and the spawn message carries one
// across the network. A plain value: it lives on the spawner's stack, in the
// world's locator array (copied in with the copy constructor) or inside a
// message.
//
// Stream form (Read and Write), little-endian:
//   u16 n, n name bytes with the terminating zero
//   twelve signed 16.16 words: the rotation rows, then the position row
//   u32 count, at least 1 (written as 1)
//   count u32 values: the first is the instance flags, the rest are skipped
// The definition and the source are not streamed.
//
// Ownership: counts its definition; the source is a weak reference, so it
// reads null once the scene object is gone. Main thread only.

#include "database/DBNodePtr.h"
#include "database/MetaData.h"
#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "foundation/String.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CSGObject;

class CWorldLocator : public CMetaData {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The instance flag the game's run-time spawners set; the engine neither
  /// sets nor reads it.
  static constexpr u32 kInstanceRuntime = 0x1;

  CWorldLocator() = default;
  /// Copies the property block (values shared), the name, the transform, the
  /// definition, the source and the instance flags; the copy has its own
  /// count (0) and no weak-reference proxy.
  CWorldLocator(const CWorldLocator& other);
  CWorldLocator& operator=(const CWorldLocator&) = delete;
  ~CWorldLocator() override;

  /// False when the name, the transform, the count or one of the count's
  /// values cannot be read, or when the count is 0.
  bool Read(CChunkReader& reader) override;
  /// False when the name or the transform cannot be written.
  bool Write(CChunkWriter& writer) const override;
  const String& GetName() const override { return m_strName; }

  String m_strName;
  Matrix43 m_Transform = kMatrix43Identity;
  CDBNodePtr m_Def;
  /// The scene-graph object the locator was collected from.
  TWeakPtr<CSGObject> m_Source;
  u32 m_uiInstanceFlags = 0;
};

}  // namespace vost

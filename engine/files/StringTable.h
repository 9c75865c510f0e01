#pragma once

// CStringTable: the compiled texts of one language, by text id. Ids compare
// exactly (letter case counts); the first text stored under an id stays.
//
// Counted; the locale manager holds the current table, and replacing it
// destroys the old table with its templates unless something else counts
// them (localised strings hold them only weakly). Allocates the map's store
// (room for 256 entries, then 64 more at a time). Main thread only.

#include "files/TextTemplate.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CStringTable : public CRefObject {
 public:
  CStringTable() = default;

  /// Stores `text` under `id` unless the id is there already; false then, for
  /// a null text, or when the map cannot grow.
  bool Add(const String& id, CTextTemplate* text) { return text && m_Texts.Insert(id, TSmartPtr<CTextTemplate>(text)); }
  /// The text stored under `id`, or null.
  CTextTemplate* Find(const String& id) const { return m_Texts.Find(id, TSmartPtr<CTextTemplate>()).Get(); }
  bool Has(const String& id) const { return Find(id) != nullptr; }
  u32 GetCount() const { return m_Texts.GetCount(); }

 protected:
  ~CStringTable() override = default;

 private:
  TMap<String, TSmartPtr<CTextTemplate>, TStdHashString<7>, TStdAllocator<256, 64>> m_Texts;
};

}  // namespace vost

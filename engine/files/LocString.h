#pragma once

// CLocString: a text shown to the player, held by its text id (the key). Asked
// for its text, it brings itself up to date: it looks the key up in the
// global locale manager again only when the manager's revision moved (a new
// language) or it holds no text yet, and renders the found text again on
// every request, so embedded live values are always current. A key without a
// translation (or with no manager or no language yet) shows as itself, each
// byte widened to one unit.
//
// A value type, made in large numbers: construction and copying take the key
// only (copies share its block) and look nothing up. The compiled text is
// held weakly: it goes with its string table, and the moved revision makes
// the next request look again. Owns its key and text. Main thread only.

#include "database/DBNodePtr.h"
#include "database/DBURL.h"
#include "files/TextTemplate.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CLocString {
 public:
  CLocString() = default;
  /// A string for `key`; null counts as empty.
  explicit CLocString(const char* key) : m_sKey(key) {}
  explicit CLocString(const String& key) : m_sKey(key) {}
  /// Takes the other's key only: the copy starts unresolved.
  CLocString(const CLocString& other) : m_sKey(other.m_sKey) {}
  /// Takes the other's key and forgets what was resolved for the old one.
  CLocString& operator=(const CLocString& other);

  /// A new key, looked up on the next request. The text stays until then;
  /// the compiled text of the old key is let go at once.
  void SetKey(const String& key);
  /// As SetKey; null clears the key.
  void SetKey(const char* key);
  const String& GetKey() const { return m_sKey; }

  /// The up-to-date text; valid until the next call on this string.
  const char16_t* c_str();
  /// A copy of the up-to-date text.
  StringW ToString();
  /// Brings the text up to date; the accessors call it.
  void Resolve();

 private:
  String m_sKey;
  StringW m_sText;
  TWeakPtr<CTextTemplate> m_Template;
  u32 m_uRevision = 0;
};

/// The key record of a text whose owner resolves it itself: key, text and
/// the revision it was resolved at.
class CLocText {
 public:
  /// A new key; the revision goes to 0 so that the text counts as stale.
  void SetKey(const char* key) {
    m_sKey = key;
    m_uRevision = 0;
  }
  const String& GetKey() const { return m_sKey; }

  String m_sKey;
  StringW m_sText;
  u32 m_uRevision = 0;
};

/// A localised string whose key is the narrow string parameter `url` names
/// from `start` (read through a copy of the URL, which stays unmarked), or
/// `def` when the node or the parameter is missing.
CLocString GetLocStringByURL(const CDBNodePtr& start, const CDBURL& url, const String& def);

}  // namespace vost

#pragma once

// CLocaleLanguage: one language the game offers, read from its node in the
// language list: the node's name ("en"), the locale database file ("file"),
// the name shown to the player ("name", UTF-8 in the database, kept as 16-bit
// text), a plain name for places that cannot show every character
// ("ascii_name", else the shown name as UTF-8) and two script flags ("cjk",
// "right_to_left") that are kept for the text code.
//
// Counted; the locale manager holds every language it read for its whole
// life. Allocates its strings. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"

namespace vost {

class CLocaleLanguage : public CRefObject {
 public:
  /// Reads the language from its list node (a null node gives an empty
  /// language).
  explicit CLocaleLanguage(const CDBNodePtr& node);

  const String& GetName() const { return m_sName; }
  const String& GetFile() const { return m_sFile; }
  const StringW& GetDisplayName() const { return m_sDisplayName; }
  const String& GetAsciiName() const { return m_sAsciiName; }
  bool IsCJK() const { return m_bCJK; }
  bool IsRightToLeft() const { return m_bRightToLeft; }

 protected:
  ~CLocaleLanguage() override = default;

 private:
  String m_sName;
  String m_sFile;
  StringW m_sDisplayName;
  String m_sAsciiName;
  bool m_bCJK = false;
  bool m_bRightToLeft = false;
};

}  // namespace vost

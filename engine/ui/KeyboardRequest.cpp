/*
 * Prepares an on-screen keyboard request and keeps its state while it runs. The constructor fills
 * the key tables once; each start then reads the parameter's text as the entry, places the focus,
 * tells the handler, sets the mode from the flags and disables keys to suit before opening. The
 * focus is stored as set, table and index, and becomes a key only when asked for.
 */
#include "ui/KeyboardRequest.h"

#include "database/DBNode.h"
#include "database/DBURL.h"
#include "ui/KeyboardHandler.h"
#include "ui/MenuPage.h"

namespace vost {

namespace {

// The built-in layout every table starts with.
constexpr const char kLayout[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-_@!?'";

// A request's second float state starts at this.
constexpr float kStateBStart = 10.0f;

bool IsAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

CKeyboardRequest::CKeyboardRequest(const CDBNodePtr& node, CKeyboardDisplay* display)
    : m_pDisplay(display ? display : &m_SilentDisplay), m_Node(node) {
  FillTables();
}

void CKeyboardRequest::FillTables() {
  for (auto& set : m_aKeys) {
    for (TArray<SKeyboardKey>& table : set) {
      table.Reserve(sizeof(kLayout) - 1);
      // Stops before the terminating null, so each table gets 71 keys; '0' follows 52 letters and
      // gets focus value 52.
      for (u32 i = 0; i + 1 < sizeof(kLayout); ++i) {
        SKeyboardKey key;
        key.m_cChar = kLayout[i];
        key.m_uFocusValue = i;
        table.Append(key);
      }
    }
  }
}

// Maps the choice to one of the ten tables, with 0 for a value out of range. Sub-table 3 ignores
// the kind: it gives 4 for e-mail and 3 otherwise. Kinds 1 and 2 share table 7 as sub-table 2.
u32 CKeyboardRequest::GetTableIndex(u32 kind, u32 mode, u32 subTable) {
  if (mode > kModePassword) return 0;
  const u32 last = mode == kModeEmail ? 4 : 3;
  static constexpr u32 kTables[3][3] = {{0, 1, 2}, {5, 6, 7}, {8, 9, 7}};
  if (kind > 2 || subTable > 3) return 0;
  return subTable == 3 ? last : kTables[kind][subTable];
}

const SKeyboardKey* CKeyboardRequest::GetFocusKey() const {
  if (m_iFocusSet < 0) return nullptr;
  const TArray<SKeyboardKey>& table = m_aKeys[m_iFocusSet][m_uFocusTable];
  return m_uFocusIndex < table.GetCount() ? &table[m_uFocusIndex] : nullptr;
}

String CKeyboardRequest::ReadParamValue() const {
  return CDBNode::GetStringByURL(m_Node, CDBURL(m_sParamURL), String::GetEmpty());
}

void CKeyboardRequest::Start(const String& paramURL, u32 maxLength, IKeyboardHandler* handler, u32 flags,
                             const char* heading, u32 minLength, CMenuPage* page) {
  m_bActive = true;
  // The page is told again when it asks again.
  m_Page = page;
  if (CMenuPage* asking = m_Page.Get()) asking->OnKeyboardOpen();
  m_sParamURL = paramURL;
  m_sEntry = ReadParamValue();
  m_uMaxLength = maxLength;
  m_uMinLength = minLength;
  m_pHandler = handler;
  m_uStateB = 0;
  m_Heading.SetKey(heading);
  m_sHeadingText = heading;
  m_uFocusIndex = 0;
  m_uSubTable = 0;
  FocusFirstKey();
  // Runs before the flags, kind and mode below are set, so those still hold the previous request's
  // values.
  if (handler) handler->OnKeyboardStart(String(m_sParamURL), m_pDisplay);
  // Needs the entry read above: shift starts on only for an empty entry with none of these three
  // flags.
  m_bShiftOnEntry = (flags & (kEmailMode | kNoEntryShift | kPasswordMode)) == 0 && m_sEntry.IsEmpty();
  m_fStateA = 0.0f;
  m_uStateA = 0;
  m_uFlags = flags;
  m_uKind = 0;
  m_uMode = kModeNormal;
  m_Status.SetKey(kNoStatus);
  m_fStateB = kStateBStart;
  if (flags & kEmailMode) {
    m_uMode = kModeEmail;
  } else if (flags & kPasswordMode) {
    m_uMode = kModePassword;
  }
  EnableKeys();
  Open();
}

void CKeyboardRequest::FocusFirstKey() {
  // A no leaves the set, table and focus value of an earlier request as they were.
  if (!m_pDisplay->QueryLayout()) return;
  // The kind and mode are still the previous request's here.
  const u32 table = GetTableIndex(m_uKind, m_uMode, 0);
  const u32 set = m_pDisplay->QueryLayout() ? 1 : 0;
  if (m_uFocusIndex >= m_aKeys[set][table].GetCount()) return;
  m_iFocusSet = static_cast<i32>(set);
  m_uFocusTable = table;
  m_uFocusValue = m_aKeys[set][table][m_uFocusIndex].m_uFocusValue;
}

void CKeyboardRequest::EnableKeys() {
  const bool plainOnly = (m_uFlags & kNoSpecialCharacters) != 0;
  for (auto& set : m_aKeys) {
    for (TArray<SKeyboardKey>& table : set) {
      // Control codes and bytes of 128 and above (negative as signed bytes)
      // stay enabled.
      for (SKeyboardKey& key : table) {
        // Space and '@' are disabled, 'a' is not; the signed cast makes byte 0xE9 read as -23,
        // which fails the test.
        key.m_bDisabled = plainOnly && static_cast<signed char>(key.m_cChar) > 31 && !IsAsciiLetterOrDigit(key.m_cChar);
      }
    }
  }
}

}  // namespace vost

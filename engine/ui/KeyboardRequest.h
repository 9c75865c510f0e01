#pragma once

// CKeyboardRequest: the on-screen keyboard a menu page stack owns, seen from
// the request side. A request names a database parameter by URL (resolved
// from the keyboard's node); Start reads its text as the initial entry,
// takes the length limits, the keyboard flags and a heading (a text key),
// remembers the page that asked, prepares the key tables and opens.
//
// The keys sit in two sets of ten tables; a kind (0 to 2) and a sub-table
// (0 to 3) pick the table shown (GetTableIndex). All twenty are filled from
// one built-in layout of letters, digits, space and punctuation; with
// kNoSpecialCharacters every key of a printable byte that is no ASCII letter
// or digit is disabled.
//
// The engine draws no keyboard and Open does nothing: a desktop has a
// physical keyboard. A request runs from Start until End; the page that
// asked is held weakly, so a page destroyed meanwhile reads null and the
// keyboard outlives it. The handler and the display are not owned. Main
// thread only.

#include "database/DBNodePtr.h"
#include "files/LocString.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "ui/KeyboardDisplay.h"
#include "ui/MenuPage.h"

namespace vost {

class IKeyboardHandler;

/// One key of a keyboard table.
struct SKeyboardKey {
  /// The byte the key types.
  char m_cChar = 0;
  /// Copied to the keyboard when the key takes the focus.
  u32 m_uFocusValue = 0;
  bool m_bDisabled = false;
};

class CKeyboardRequest {
 public:
  /// The keyboard flags of a request.
  enum : u32 {
    kMustCenter = 0x1,
    kNoCancel = 0x2,
    /// Password entry (unless e-mail entry); no shift on entry.
    kPasswordMode = 0x8,
    /// E-mail entry; no shift on entry.
    kEmailMode = 0x10,
    kSendButton = 0x20,
    kNoEntryShift = 0x40,
    kDontClose = 0x80,
    /// Disables the keys of printable punctuation and symbols.
    kNoSpecialCharacters = 0x100,
    kChat = 0x200,
  };

  /// The entry modes.
  enum : u32 { kModeNormal = 0, kModeEmail = 1, kModePassword = 2 };

  static constexpr u32 kSetCount = 2;
  static constexpr u32 kTableCount = 10;
  /// The key of the status text each request starts with.
  static constexpr const char* kNoStatus = "invalid_string_id";

  /// Parameter URLs resolve from `node`. `display` (not owned) is asked for
  /// the layout; null means the engine's display, which shows nothing.
  explicit CKeyboardRequest(const CDBNodePtr& node, CKeyboardDisplay* display = nullptr);
  virtual ~CKeyboardRequest() = default;
  CKeyboardRequest(const CKeyboardRequest&) = delete;
  CKeyboardRequest& operator=(const CKeyboardRequest&) = delete;

  /// Begins a request for the parameter at `paramURL` on behalf of `page`
  /// (null for none), whose OnKeyboardOpen is called; `heading` may be null.
  /// Resets the kind, the sub-table and the status, sets the mode from the
  /// flags and enables or disables the keys, then opens.
  void Start(const String& paramURL, u32 maxLength, IKeyboardHandler* handler, u32 flags, const char* heading,
             u32 minLength, CMenuPage* page);
  /// Ends the running request.
  void End() { m_bActive = false; }
  bool IsActive() const { return m_bActive; }
  /// The text of the request's parameter; empty when it names nothing.
  String ReadParamValue() const;

  /// The table that `kind` and `subTable` show in `mode`.
  static u32 GetTableIndex(u32 kind, u32 mode, u32 subTable);

  /// Table `table` of set `set`; both are taken modulo their counts.
  TArray<SKeyboardKey>& GetTable(u32 set, u32 table) { return m_aKeys[set % kSetCount][table % kTableCount]; }
  /// The key with the focus; null before a laid-out request found one.
  const SKeyboardKey* GetFocusKey() const;

  /// The keyboard's own key handling picks the group and the table.
  void SetKind(u32 kind) { m_uKind = kind; }
  void SetSubTable(u32 subTable) { m_uSubTable = subTable; }
  u32 GetKind() const { return m_uKind; }
  u32 GetMode() const { return m_uMode; }
  u32 GetSubTable() const { return m_uSubTable; }
  u32 GetFlags() const { return m_uFlags; }
  u32 GetFocusValue() const { return m_uFocusValue; }
  u32 GetFocusIndex() const { return m_uFocusIndex; }
  u32 GetMaxLength() const { return m_uMaxLength; }
  u32 GetMinLength() const { return m_uMinLength; }
  bool IsShiftOnEntry() const { return m_bShiftOnEntry; }
  IKeyboardHandler* GetHandler() const { return m_pHandler; }
  CKeyboardDisplay* GetDisplay() const { return m_pDisplay; }
  const String& GetHeadingText() const { return m_sHeadingText; }
  CLocString& GetHeading() { return m_Heading; }
  CLocString& GetStatus() { return m_Status; }
  const String& GetParamURL() const { return m_sParamURL; }
  const String& GetEntry() const { return m_sEntry; }
  /// The page that asked, or null once it is gone.
  CMenuPage* GetPage() const { return m_Page.Get(); }
  const CDBNodePtr& GetNode() const { return m_Node; }
  void SetNode(const CDBNodePtr& node) { m_Node = node; }

 protected:
  /// Shows the prepared keyboard; called last by Start.
  virtual void Open() {}

 private:
  void FillTables();
  void FocusFirstKey();
  void EnableKeys();

  u32 m_uKind = 0;
  u32 m_uMode = kModeNormal;
  TArray<SKeyboardKey> m_aKeys[kSetCount][kTableCount];
  u32 m_uFocusValue = 0;
  u32 m_uMaxLength = 0;
  u32 m_uMinLength = 0;
  // The focus key as its place rather than a pointer, which a table that
  // grows would leave dangling.
  i32 m_iFocusSet = -1;
  u32 m_uFocusTable = 0;
  u32 m_uFocusIndex = 0;
  u32 m_uSubTable = 0;
  u32 m_uFlags = 0;
  bool m_bShiftOnEntry = false;
  bool m_bActive = false;
  float m_fStateA = 0.0f;
  IKeyboardHandler* m_pHandler = nullptr;
  u32 m_uStateA = 0;
  float m_fStateB = 0.0f;
  CKeyboardDisplay* m_pDisplay;
  String m_sHeadingText;
  CLocString m_Heading;
  CLocString m_Status;
  CDBNodePtr m_Node;
  String m_sParamURL;
  String m_sEntry;
  u32 m_uStateB = 0;
  TWeakPtr<CMenuPage> m_Page;
  CKeyboardDisplay m_SilentDisplay;
};

}  // namespace vost

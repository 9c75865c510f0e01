#pragma once

// CTokenizer: runs a CGrammar over zero-terminated text and hands each token
// to a sink.
//
// At each position the rules of the current group are tried in order; the
// longest match wins, and at equal length a fixed rule (no repeat, no
// skip-ahead) wins over a repeating one; a fixed rule that becomes the best
// ends the search. The chosen rule may switch group, drop its text (skip),
// or add to the token being built (continue) instead of ending it.
//
// A pass runs from Begin to End and may take many texts (Feed/Run): the line
// counter, the current group and the unfinished token carry over, so strings
// and comments may span the texts of one pass. The tokenizer neither owns nor
// counts its grammar or sink; both must outlive the pass. The pending text and
// the token record are reused from token to token. One thread per tokenizer.

#include "database/Grammar.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

struct SToken {
  String text;
  u32 code = 0;
  u32 line = 0;  // 1-based; the line counter after the token's last character
};

/// Receives tokens. The record is the tokenizer's own and is reused for the
/// next token: copy what must be kept.
class ITokenSink {
 public:
  virtual void OnToken(SToken& token) = 0;

 protected:
  ~ITokenSink() = default;
};

class CTokenizer {
 public:
  // NextToken results.
  static constexpr i32 kToken = 1;
  static constexpr i32 kDone = 0;
  static constexpr i32 kNoGrammar = -1;
  static constexpr i32 kNoGroup = -2;
  static constexpr i32 kNoMatch = -3;
  static constexpr i32 kTextEndedInGroup = -4;  // the construct goes on in the next text
  /// The token being built outgrew what a string holds (a string or text
  /// block run over many lines): it fails rather than go on cut short.
  static constexpr i32 kTokenTooLong = -5;

  CTokenizer() = default;
  CTokenizer(const CTokenizer&) = delete;
  CTokenizer& operator=(const CTokenizer&) = delete;

  /// With a grammar: line 1, current and main group become its "main" (null
  /// when it has none). A null grammar is stored and changes nothing else.
  void SetGrammar(CGrammar* grammar);

  /// Opens a pass: line 1, group "main", no pending text.
  void Begin(CGrammar* grammar, ITokenSink* sink);
  /// Closes the pass. Group and pending text stay until the next Begin.
  void End() { m_uiStarted = 0; }

  /// Begin when no pass is open, then Run: successive Feeds continue one pass.
  bool Feed(const char* text, CGrammar* grammar, ITokenSink* sink);

  /// Tokenizes `text` to its end. True when the text is used up (also inside
  /// an unfinished string or comment); false when no sink, grammar or group is
  /// set, no rule matches or a token grows too long, with the read position
  /// left at the failure. The sink may run more text through this tokenizer
  /// while it handles a token; `text` then goes on where it stood.
  bool Run(const char* text);

  /// One token into `token` (kToken), or one of the other results above.
  i32 NextToken(SToken& token);

  /// The best rule at the read position, which moves past its match; null,
  /// with the position unchanged, when no rule matches.
  const STokenRule* Match();

  u32 GetLine() const { return m_uiLine; }
  bool IsStarted() const { return m_uiStarted != 0; }
  const char* GetReadPosition() const { return m_pRead; }
  CTokenGroup* GetCurrentGroup() const { return m_pCurrentGroup; }
  CTokenGroup* GetMainGroup() const { return m_pMainGroup; }
  const String& GetPendingText() const { return m_sPending; }

 private:
  i32 AtTextEnd();
  /// Ends the token: the pending text, the rule's code and the line.
  i32 Emit(SToken& token, const STokenRule& rule);
  /// Takes the byte at the read position by its decided rule `entry`.
  const STokenRule* TakeDecided(u16 entry);
  /// Takes the following bytes decided for the same rule `entry`, up to
  /// `limit` (null: no limit), counting their line feeds.
  void TakeDecidedRun(u16 entry, const char* limit);

  CGrammar* m_pGrammar = nullptr;
  CTokenGroup* m_pCurrentGroup = nullptr;
  CTokenGroup* m_pMainGroup = nullptr;
  ITokenSink* m_pSink = nullptr;
  const char* m_pRead = nullptr;
  u32 m_uiLine = 1;
  u32 m_uiStarted = 0;
  String m_sPending;
};

}  // namespace vost

// CDBParser: the statement interpreter. Tokens are gathered into statements;
// each statement is run by the code of its first token: console commands,
// conditional sections, scopes, node statements, anonymous strings, imports,
// "#" commands and clones. Value statements are in DBParserValues.cpp.

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/DBURL.h"

#include <utility>

namespace vost {

static_assert(CDBParser::kMaxNodeDepth == CDBNode::kMaxRecursion, "text nests as deep as files are read");

namespace {

/// Levels of `node` below the top of its tree, counted up to `limit` + 1.
u32 DepthOf(const CDBNode* node, u32 limit) {
  u32 depth = 0;
  for (; node && node->Parent() && depth <= limit; node = node->Parent()) ++depth;
  return depth;
}

/// Levels of the subtree at `node` (1 for a leaf), counted up to `limit` + 1.
u32 HeightOf(const CDBNode* node, u32 limit) {
  struct SLevel {
    const CDBNode* node;
    u32 level;
  };
  // A walk of its own: the tree's recursive walks are what the limit guards.
  TArray<SLevel, 0, 64> pending;
  if (node) pending.Append(SLevel{node, 1});
  u32 height = 0;
  while (!pending.IsEmpty() && height <= limit) {
    const SLevel top = pending[pending.GetCount() - 1];
    pending.RemoveAt(pending.GetCount() - 1);
    if (top.level > height) height = top.level;
    for (u32 i = 0; i < top.node->ChildCount(); ++i) pending.Append(SLevel{top.node->ChildAt(i), top.level + 1});
  }
  return height;
}

}  // namespace

// --- Gathering ------------------------------------------------------------------

void CDBParser::Execute(SToken& token) {
  switch (token.code) {
    case TOKEN_OPEN:
    case TOKEN_CLOSE:
      // A brace is always a statement of its own: "a {" is "a", then "{".
      if (!m_aStatement.IsEmpty()) {
        SToken end;
        end.code = TOKEN_END;
        end.line = token.line;
        Execute(end);
      }
      m_aStatement.Append(token);
      RunStatement();
      return;
    case TOKEN_END:
      RunStatement();
      return;
    default:
      m_aStatement.Append(token);
      return;
  }
}

void CDBParser::RunStatement() {
  if (m_aStatement.IsEmpty()) return;
  // Text parsed by a command of this statement gathers into the emptied list
  // and runs from lists of its own; this statement stays as it was.
  TArray<SToken> statement(std::move(m_aStatement));
  TArray<SToken>* outer = m_pStatement;
  m_pStatement = &statement;
  Interpret();
  m_pStatement = outer;
  // The storage goes back for the next statement, unless one was gathered
  // meanwhile: a statement a line allocating afresh was a fifth of a parse's
  // allocations.
  if (m_aStatement.GetAllocated() == 0) {
    statement.RemoveAt(0, statement.GetCount());
    m_aStatement = std::move(statement);
  }
}

u32 CDBParser::TokenLine(u32 index) const {
  if (index < TokenCount()) return Token(index).line;
  return TokenCount() ? Token(0).line : 0;
}

void CDBParser::ErrorAt(u32 index, const String& message) { Error(TokenLine(index), message); }

void CDBParser::Interpret() {
  if (RunConsole()) return;
  if (UpdateSections()) return;
  Dispatch();
}

// --- Console mode ------------------------------------------------------------------

bool CDBParser::RunConsole() {
  if (!m_uConsoleMode) return false;
  if (!m_CurrentNode.GetDatabase()) return false;
  TArray<SToken>& statement = *m_pStatement;

  if (Token(0).code == TOKEN_TEXT_DATA) {
    if (TokenCount() < 2) {
      Warning(TokenLine(0), String("Text data ignored! - No directions specified."));
      return true;
    }
    // The command named after the text gets the text as its first argument.
    std::swap(statement[0], statement[1]);
    RunCommand(statement);
    return true;
  }

  m_sReturnText.Clear();
  if (RunCommand(statement)) {
    if (!m_sReturnText.IsEmpty()) Log("RETURN=\"%s\"\r\n", m_sReturnText.GetCStr());
    return true;
  }
  if (Token(0).code == TOKEN_SET) return false;
  ErrorAt(0, String("Invalid command."));
  return true;
}

bool CDBParser::RunCommand(TArray<SToken>& statement) {
  if (m_uUntrustedText) return false;
  CDBManager* database = m_CurrentNode.GetDatabase();
  return database && database->RunCommand(m_CurrentNode, statement);
}

// --- Conditional sections --------------------------------------------------------------

bool CDBParser::UpdateSections() {
  const u32 code = Token(0).code;
  if (code == TOKEN_IFDEF || code == TOKEN_IFNDEF) {
    if (Expect(1, TOKENSET_NAME, 1)) {
      if (m_iSkipDepth > 0) {
        ++m_iSkipDepth;
      } else {
        const bool wanted = code == TOKEN_IFDEF;
        bool value = false;
        if (m_CurrentNode.GetDatabase()) value = CDBNode::GetBoolByURL(m_CurrentNode, CDBURL(Token(1).text), false);
        if (value == wanted) {
          ++m_iOpenSections;
        } else {
          ++m_iSkipDepth;
        }
      }
    }
  } else if (code == TOKEN_ENDIF) {
    if (m_iSkipDepth > 0) {
      --m_iSkipDepth;
    } else if (m_iOpenSections > 0) {
      --m_iOpenSections;
    } else {
      ErrorAt(0, String("Mismatched @endif"));
    }
  }
  return m_iSkipDepth > 0;
}

// --- Dispatch ---------------------------------------------------------------------------

void CDBParser::Dispatch() {
  const u32 code = Token(0).code;
  if (code >= TOKEN_TYPE_STRING && code <= TOKEN_TYPE_BYTE_ARGB) {
    Declaration();
    return;
  }
  switch (code) {
    case TOKEN_OPEN:
      OpenScope();
      return;
    case TOKEN_CLOSE:
      CloseScope();
      return;
    case TOKEN_NAME:
      NodeStatement();
      return;
    case TOKEN_STRING:
      AnonymousString();
      return;
    case TOKEN_IMPORT:
      ImportStatement();
      return;
    case TOKEN_SET:
      SetStatement();
      return;
    case TOKEN_HASH:
      HashCommand();
      return;
    case TOKEN_URL:
      CloneStatement();
      return;
    default:
      return;  // numbers, operators, user tags, text data, conditionals
  }
}

void CDBParser::OpenScope() {
  if (!m_LastNode.IsValid()) {
    ErrorAt(0, String("No target node!"));
    return;
  }
  m_aScopes.Append(m_CurrentNode);
  m_CurrentNode = m_LastNode;
}

void CDBParser::CloseScope() {
  if (!m_CurrentNode.GetParent().IsValid()) {
    ErrorAt(0, String("Node has no parent - Scope mismatch!"));
    return;
  }
  // A template closed here becomes a kind for the statements that follow.
  if (m_pDatabase) m_pDatabase->OnScopeClosed(m_CurrentNode);
  m_LastNode = m_CurrentNode;
  if (m_aScopes.IsEmpty()) return;
  const u32 top = m_aScopes.GetCount() - 1;
  m_CurrentNode = m_aScopes[top];
  m_aScopes.RemoveAt(top);
}

void CDBParser::NodeStatement() {
  const String& first = Token(0).text;
  if (TokenCount() == 1 || Token(1).code == TOKEN_ASSIGN) {
    if (!HasRoomBelow(m_CurrentNode, 1, "Node ", first)) return;
    m_LastNode = m_CurrentNode.GetOrAddChild(first.GetCStr());
    if (!m_LastNode.IsValid()) {
      ErrorAt(0, Compose({"Failed to create node ", first.GetCStr(), "."}));
      return;
    }
    if (TokenCount() > 1) ApplyValues(1);
    return;
  }

  if (Token(1).code == TOKEN_URL) {
    Expect(1, SetOf(TOKEN_URL));
    CDBURL url(Token(1).text);
    url.SetParamLeaf(true);
    const CDBNodePtr parent = m_CurrentNode.ResolveURL(url);
    if (!parent.IsValid()) {
      ErrorAt(0, Compose({"Failed to find parent node for ", Token(1).text.GetCStr(), "."}));
      return;
    }
    if (!HasRoomBelow(parent, 1, "Node ", Token(1).text)) return;
    m_LastNode = parent.FindOrCreateChild(first.GetCStr(), url.GetLeafName().GetCStr());
  } else {
    if (!Expect(1, SetOf(TOKEN_NAME))) return;
    if (!HasRoomBelow(m_CurrentNode, 1, "Node ", Token(1).text)) return;
    m_LastNode = m_CurrentNode.FindOrCreateChild(first.GetCStr(), Token(1).text.GetCStr());
  }
  if (!m_LastNode.IsValid()) {
    ErrorAt(0, Compose({"Failed to create node (", first.GetCStr(), ") ", Token(1).text.GetCStr(), "."}));
    return;
  }
  ApplyValues(2);
}

void CDBParser::AnonymousString() {
  if (TokenCount() > 1) {
    ErrorAt(0, Compose({"Failed to create anonymous string ", Token(0).text.GetCStr(), " - too many paramters."}));
    return;
  }
  // Names beginning with "?" are appended, never replaced.
  CDBNode::SetStringByURL(m_CurrentNode, CDBURL("?"), Token(0).text);
}

void CDBParser::ImportStatement() {
  if (m_uUntrustedText) {
    Warning(TokenLine(0), String("Import ignored! - Imports are not enabled for this text."));
    return;
  }
  if (!m_uImportTracking) {
    Warning(TokenLine(0), String("Import ignored! - Import tracking is not enabled."));
    return;
  }
  if (!Expect(1, TOKENSET_TEXT)) return;
  const TArray<String> pieces = SplitString(Token(1).text, '|', false);
  String path;
  if (pieces.GetCount() < 2) {
    path = m_sImportBase + Token(1).text;
  } else {
    // The node part stays as written; only the file is relative to the base.
    path = pieces[0] + "|" + m_sImportBase + pieces[1];
  }
  const CDBNodePtr current = m_CurrentNode;
  const CDBNodePtr last = m_LastNode;
  ImportList(path, m_uEcho);
  m_CurrentNode = current;
  m_LastNode = last;
}

void CDBParser::HashCommand() {
  if (m_uUntrustedText) {
    Warning(TokenLine(0), String("Command ignored! - Commands are not enabled for this text."));
    return;
  }
  if (!m_CurrentNode.GetDatabase()) return;
  m_pStatement->RemoveAt(0);
  RunCommand(*m_pStatement);
}

void CDBParser::CloneStatement() {
  const bool named = Expect(1, SetOf(TOKEN_NAME), 1);
  const String& url = Token(0).text;
  // A child of the name is taken as it is; only a copy counts.
  if (!(named && m_CurrentNode.ResolveChild(Token(1).text.GetCStr()))) {
    const CDBNodePtr source = m_CurrentNode.ResolveString(url);
    if (!HasRoomBelow(m_CurrentNode, HeightOf(source.GetNode(), kMaxNodeDepth), "Clone of ", url)) return;
    if (!HasRoomForClone(source)) return;
    if (m_uUntrustedText && !TakeCloneBudget(source)) {
      m_LastNode = CDBNodePtr();
      ErrorAt(0, Compose({"Clone of ", url.GetCStr(), " refused! - Untrusted text has copied too many nodes."}));
      return;
    }
  }
  m_LastNode = m_CurrentNode.InstantiateFromURL(url.GetCStr(), named ? Token(1).text.GetCStr() : nullptr);
  if (!m_LastNode.IsValid()) {
    CloneFailed(url);
    return;
  }
  ApplyValues(named ? 2 : 1);
}

void CDBParser::CloneFailed(const String& url) {
  if (TokenCount() < 2) {
    ErrorAt(0, Compose({"Failed to create template (", url.GetCStr(), ")."}));
  } else {
    ErrorAt(0, Compose({"Failed to create template (", url.GetCStr(), ") ", Token(1).text.GetCStr(), "."}));
  }
}

bool CDBParser::HasRoomBelow(const CDBNodePtr& parent, u32 levels, const char* what, const String& name) {
  if (DepthOf(parent.GetNode(), kMaxNodeDepth) + levels <= kMaxNodeDepth) return true;
  // As after a failed creation: a "{" that follows finds no node to enter.
  m_LastNode = CDBNodePtr();
  ErrorAt(0, Compose({what, name.GetCStr(), " refused! - Nodes nest at most 256 levels deep."}));
  return false;
}

bool CDBParser::HasRoomForClone(const CDBNodePtr& source) {
  const u32 limit = m_pDatabase ? m_pDatabase->GetNodeLimit() : CDBManager::kDefaultNodeLimit;
  const u32 live = CDBNode::GetLiveCount();
  const u32 left = live < limit ? limit - live : 0;
  const u32 count = CountNodes(source.GetNode(), left);
  if (count <= left) return true;
  // As after a failed creation: a "{" that follows finds no node to enter.
  m_LastNode = CDBNodePtr();
  CloneFailed(Token(0).text);
  String message;
  message.Format("Clone refused! - It would take the database past its limit of %u nodes.", limit);
  ErrorAt(0, message);
  return false;
}

bool CDBParser::TakeCloneBudget(const CDBNodePtr& source) {
  const u32 left = kUntrustedCloneLimit - m_uClonedEntries;
  const u32 count = CountNodes(source.GetNode(), left, true);
  if (count > left) return false;
  m_uClonedEntries += count;
  return true;
}

u32 CDBParser::CountNodes(const CDBNode* root, u32 most, bool parameters) {
  if (!root) return 0;  // nothing is copied
  u32 count = 0;
  // Depth first, stopping as soon as the count passes `most`; the stack
  // grows in large steps, as it may come to hold many nodes.
  TArray<const CDBNode*, 0, 1024> pending;
  pending.Append(root);
  while (!pending.IsEmpty()) {
    const CDBNode* node = pending[pending.GetCount() - 1];
    pending.RemoveAt(pending.GetCount() - 1);
    const u32 size = 1 + (parameters ? node->Count() : 0);
    count = size > most - count ? most + 1 : count + size;
    if (count > most) return count;
    for (u32 i = 0; i < node->ChildCount(); ++i) pending.Append(node->ChildAt(i));
  }
  return count;
}

}  // namespace vost

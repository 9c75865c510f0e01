/*
 * Two actions load their settings from a database node in Read and use them later in Execute,
 * ignoring both the context and the page stack. Changes to the node's parameters after Read are
 * not seen until it is read again.
 */
#include "ui/MenuServiceActions.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/DBURL.h"
#include "platform/Platform.h"

namespace vost {

VOST_DEFINE_RTTI(COpenURLAction, "COpenURLAction", CMenuAction);
VOST_DEFINE_RTTI(CDbCommandAction, "CDbCommandAction", CMenuAction);

constinit const TMenuActionKind<COpenURLAction> COpenURLAction::ms_Kind{"OpenURL"};
constinit const TMenuActionKind<CDbCommandAction> CDbCommandAction::ms_Kind{"db_command"};

// --- OpenURL --------------------------------------------------------------------------

void COpenURLAction::Read(const CDBNodePtr& node) {
  m_sURL = CDBNode::GetStringByURL(node, CDBURL("url"), String::GetEmpty());
  m_bInGame = CDBNode::GetBoolByURL(node, CDBURL("ingame"), false);
}

void COpenURLAction::Execute(void*, CMenuPageStack*) {
  if (CPlatform* platform = CPlatform::Get()) platform->OpenURL(m_sURL, m_bInGame);
}

// --- db_command -----------------------------------------------------------------------

void CDbCommandAction::Read(const CDBNodePtr& node) {
  // The node's database is remembered here because Execute is given no node.
  m_Database = node.GetDatabase();
  m_sCommand = CDBNode::GetStringByURL(node, CDBURL("command"), String::GetEmpty());
}

void CDbCommandAction::Execute(void*, CMenuPageStack*) {
  CDBManager* database = m_Database.Get();
  if (!database) return;
  // A parser local to the call, so neither its console mode nor its listener connection carries
  // over to the next run.
  CDBParser parser(database);
  // The line is a console command, not database text.
  parser.SetConsoleMode(true);
  // Connected before the line is parsed, so that output raised during parsing reaches the
  // listener.
  if (TEventListener<String>* listener = database->GetTextListener()) parser.GetOutputEvent().Connect(*listener);
  parser.ParseLine(m_sCommand);
}

}  // namespace vost

#pragma once

// The menu actions that reach past the menu: "OpenURL" hands an address to
// the platform, and "db_command" runs a console line on the database its
// node belongs to.

#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "ui/MenuAction.h"

namespace vost {

class CDBManager;

/// "OpenURL": "url" (string), "ingame" (bool, false: the system's browser
/// rather than the in-app one). Nothing without a platform.
class COpenURLAction : public CMenuAction {
  VOST_DECLARE_MENU_ACTION(COpenURLAction)

 public:
  void Read(const CDBNodePtr& node) override;
  void Execute(void* context, CMenuPageStack* stack) override;

  String m_sURL;
  bool m_bInGame = false;
};

/// "db_command": "command" (string), run as a console command line by a
/// parser of its own on the node's database, whose output goes to the
/// database's text listener. The database is held weakly: once it is gone
/// the action does nothing.
class CDbCommandAction : public CMenuAction {
  VOST_DECLARE_MENU_ACTION(CDbCommandAction)

 public:
  void Read(const CDBNodePtr& node) override;
  void Execute(void* context, CMenuPageStack* stack) override;

  String m_sCommand;
  TWeakPtr<CDBManager> m_Database;
};

}  // namespace vost

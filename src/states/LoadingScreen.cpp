#include "states/LoadingScreen.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "foundation/Types.h"

namespace vost {

namespace {

/// Takes the child of the list at `listPath` after the one "/game.current"
/// `parameter` names (the first when it names none of them), writes its
/// path there and answers it; null, writing nothing, for an empty list.
CDBNodePtr PickNext(CEngineGameApp* app, const CDBNodePtr& current, const char* listPath, const char* parameter) {
  const CDBNodePtr list = GetDBNode(app, listPath);
  const CDBNodePtr last = CDBNode::GetLinkByURL(current, CDBURL(parameter), CDBNodePtr());
  u32 index = 0;
  u32 next = 0;
  if (CDBNodePtr::IndexOfChild(list, last, index)) next = index + 1;
  if (next >= list.GetChildCount()) next = 0;
  CDBNodePtr picked = list.GetChild(next);
  if (picked) CDBNode::SetStringByURL(current, CDBURL(parameter), CDBURL(picked).ToString());
  return picked;
}

}  // namespace

void PrepareLoadingScreen(CEngineGameApp* app) {
  const CDBNodePtr current = GetDBNode(app, "/game.current");
  const CDBNodePtr screen = PickNext(app, current, "/game.loading", "load_screen");
  PickNext(app, current, "/game.hints", "load_hint");
  if (screen && app) screen.LoadResources(app->GetFactoryContext(), 0);
}

}  // namespace vost

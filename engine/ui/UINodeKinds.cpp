/*
 * Gives a database the class records of the UI node kinds, so that it knows them by their
 * registered classes; no node is created here.
 */
#include "ui/UINodeKinds.h"

#include "database/DBManager.h"
#include "ui/DBPopup.h"
#include "ui/UIItemData.h"
#include "ui/UILayout.h"
#include "ui/UIRect.h"

namespace vost {

void RegisterUINodeKinds(CDBManager& database) {
  database.RegisterClass(&CDB_popup::ms_ClassRecord);
  database.RegisterClass(&CUI_item_data::ms_ClassRecord);
  database.RegisterClass(&CUI_rect::ms_ClassRecord);
  database.RegisterClass(&CUI_layout::ms_ClassRecord);
  database.RegisterClass(&CUI_layout_ItemH_Split::ms_ClassRecord);
}

}  // namespace vost

#pragma once

// RegisterUINodeKinds: hands the UI data kinds to a database's registry, in
// this order: "ui_Popup" (CDB_popup), "ui_data" (CUI_item_data), "ui_rect"
// (CUI_rect), "ui_layout" (CUI_layout), "ui_align_ItemH_Split"
// (CUI_layout_ItemH_Split). The game registers them with its own kinds, so
// its database sources and files may hold them.
//
// Main thread only, like the registry.

namespace vost {

class CDBManager;

void RegisterUINodeKinds(CDBManager& database);

}  // namespace vost

#pragma once

// RegisterGameUINodes: hands the class records of the game's own node kinds
// that the screens, the progress and the profile use to a database's
// registry, in their fixed order. A kind joins the list when its class
// exists. The UI data kinds (popups, rectangles, layouts, item data) are the
// engine's UI library's, registered here in their place in the order
// (ui/UINodeKinds.h). The UI animation kinds ("keyframe", "anim_channel",
// "ui_anim", "ui_animref") stand in the list's order but are the engine's:
// every database registers them already (kinds/EngineDBKinds.h), so they
// are not registered a second time here.
//
// Main thread only, like the registry.

namespace vost {

class CDBManager;

void RegisterGameUINodes(CDBManager& database);

}  // namespace vost

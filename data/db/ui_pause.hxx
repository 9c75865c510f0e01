// The pause menu's map and its confirmation before leaving the floor.
//
// "minimap": the map's colours as alpha, red, green, blue (a dark base,
// light ground, white wall lines, red lines over the abyss, the player in
// yellow, other characters in orange, objectives in green), its zoom at
// opening, the pixels over which a marker held at the window's edge fades
// out, and the height from which a cell is drawn as wall: the slabs' walls
// stand 3 units, the tallest objects (doors, machines, the ship) 2, which
// stay open ground, as do the objective rooms' pillars (1). The objectives
// show as the HUD's objective ring, the other markers are the UI atlas's
// defaults.
//
// "confirm_go_home": asked before the pause menu's go-home entry leaves
// the floor for the front end.
game
{
	ui
	{
		node minimap
		{
			argb ARGB_MAPBASE = 1, 0.04, 0.06, 0.1
			argb ARGB_GROUND = 1, 0.3, 0.38, 0.5
			argb ARGB_TOPLINEAR = 1, 1, 1, 1
			argb ARGB_BOTTOMLINEAR = 1, 0.16, 0.2, 0.28
			argb ARGB_ABYSS = 1, 0.9, 0.2, 0.15
			argb ARGB_WATER = 1, 0.2, 0.45, 0.85
			argb ARGB_GRIDCOLOR = 1, 0.12, 0.16, 0.24
			argb ARGB_PICKUP = 1, 0.4, 0.85, 1
			argb ARGB_UNLOCKEDOBJECT = 1, 0.35, 0.9, 0.4
			argb ARGB_LOCKEDOBJECT = 1, 0.6, 0.6, 0.65
			argb ARGB_PLAYER = 1, 1, 0.9, 0.2
			argb ARGB_ENEMY_EASE = 1, 1, 0.55, 0.15
			argb ARGB_ENEMY_ALERTED = 1, 1, 0.4, 0.1
			argb ARGB_ENEMY_COMBAT = 1, 1, 0.2, 0.1
			argb ARGB_ALLIED = 1, 0.35, 0.9, 0.4
			argb ARGB_OBJECTIVES = 1, 0.3, 0.95, 0.35
			real default_zoom = 1.0
			real distanceFadeout = 16.0
			real wall_height = 2.5
			box marker_objective { string box = "OBJECTIVE_CIRCLE" }
		}
		ui_Popup confirm_go_home
		{
			string title = "ui_ingame_exit"
			string message = "ui_confirm_go_home"
			string font = "font_30"
			node yes
			{
				string caption = "ui_yes"
				string action = "goto_frontend"
			}
			node no
			{
				string caption = "ui_no"
				bool default_selection = true
			}
		}
	}
}

// The screens between the game's states: the elevator screen's two scenes
// ("/game.ui.level_end", written by tools/sgbuild), the loading screens
// whose "img" the loading screen shows (taken in turn, one per floor), the
// hints it shows (a title and a body, both string keys), and the map menu
// of the "MAP" state, whose "cursor" names the list it shows; each row's
// "cmd" is a console line, and these rows move the cursor between the two
// lists.
game
{
	ui
	{
		// Loaded at start-up ("load_at_init"), one scene per frame.
		level_end
		{
			bool load_at_init = true
			res elevator_doors
			{
				string url = "file:level_end_doors.sg"
			}
			res transitions
			{
				string url = "file:level_end_transitions.sg"
			}
		}
	}
	loading
	{
		screen_corridor
		{
			tex img
			{
				string url = "file:ui/loading_corridor.png"
			}
		}
		screen_shaft
		{
			tex img
			{
				string url = "file:ui/loading_shaft.png"
			}
		}
	}
	hints
	{
		hint_cover
		{
			string title = "hint_cover_title"
			string body = "hint_cover_body"
		}
		hint_nests
		{
			string title = "hint_nests_title"
			string body = "hint_nests_body"
		}
		hint_ammo
		{
			string title = "hint_ammo_title"
			string body = "hint_ammo_body"
		}
	}
}

map_menu
{
	string cursor = "/map_menu.floors"
	floors
	{
		empty
		{
			string text = "Empty floor"
			string cmd = "start slabs_empty"
		}
		random
		{
			string text = "Random floor"
			string cmd = "start slabs_random"
		}
		more
		{
			string text = "More..."
			string cmd = "set /map_menu.cursor = \"/map_menu.states\""
		}
	}
	states
	{
		menu
		{
			string text = "Front end"
			string cmd = "state_switch MENU"
		}
		back
		{
			string text = "Back"
			string cmd = "set /map_menu.cursor = \"/map_menu.floors\""
		}
	}
}

// The app states' tests' database: the front-end plate (the progress bar
// image and the flat tile) flagged "load_plates", an effect plate flagged
// "load_particle_plates", four resources below a node flagged
// "load_at_init", the current game with a chapter, the loading screens and
// hints, an elevator screen without scenes, the map menu with two lists
// (the tests give the rows their commands), the menu's playlist of two
// tracks over plain nodes, and its intro popup.
platform
{
	language
	{
		en
		{
			string file = "locale/en.hxx"
			string name = "English"
		}
	}
}

current_game
{
}

game
{
	ui
	{
		plate atlas
		{
			bool load_plates = true
			string url = "file:ui/states.plate"
		}
		lexicon
		{
			floor
			{
				string url = "/game.ui.locvalues.floor"
			}
		}
		level_end
		{
		}
		intro_shaft1
		{
			string title = "intro_title"
		}
	}
	effects
	{
		bool load_particle_plates = true
		plate sparks
		{
			string url = "file:ui/fx.plate"
		}
	}
	startup
	{
		bool load_at_init = true
		plate a
		{
			string url = "file:ui/extra.plate"
		}
		plate b
		{
			string url = "file:ui/extra.plate"
		}
		plate c
		{
			string url = "file:ui/extra.plate"
		}
		plate d
		{
			string url = "file:ui/extra.plate"
		}
	}
	current
	{
		string stage = ""
		string chapter = "chapter_1"
		int floor = 0
		uint level_seed = 7
	}
	chapters
	{
		chapter_def chapter_1
		{
			string display_name = "Chapter One"
			int stage_count = 3
			int base_level_seed = 1000
		}
	}
	hints
	{
		hint_a
		{
			string title = "hint_title"
			string body = "hint_body"
		}
	}
	loading
	{
		screen_a
		{
		}
		// Its picture is a plate, not a texture.
		screen_b
		{
			plate img
			{
				string url = "file:ui/extra.plate"
			}
		}
	}
}

map_menu
{
	string cursor = "/map_menu.first"
	string picked = ""
	first
	{
		row0
		{
			string text = "Alpha"
		}
		row1
		{
			string text = "Beta"
		}
	}
	second
	{
		row0
		{
			string text = "Back"
		}
	}
}

music
{
	pieces
	{
		a_left
		{
		}
		a_right
		{
		}
		b_left
		{
		}
		b_right
		{
		}
	}
	pl_menu
	{
		track_a
		{
			string music_l = "/music.pieces.a_left"
			string music_r = "/music.pieces.a_right"
		}
		track_b
		{
			string music_l = "/music.pieces.b_left"
			string music_r = "/music.pieces.b_right"
		}
	}
}

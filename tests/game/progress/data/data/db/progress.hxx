// The progress tests' database: a profile template, two chapters of three
// floors, a home stage and a mission, a weapon and a hat, the popups the
// progress shows, and the settings the start-up applies.
defaults
{
	sg_ProfileDef profile
	{
		sg_ProfileStats statistics { }
		chapter_stats
		{
			gr_ChapterStats chapter_1 { }
			gr_ChapterStats chapter_2 { }
		}
		floor_stats { }
		inventory { }
		new_unlock_flags { }
		loadouts
		{
			game_loadout default { }
		}
	}
}

savegame
{
	settings
	{
		bool sound = false
		real sfx_volume = 0.25
		real music_volume = 0.5
		string language = "fr"
	}
}

platform
{
	language
	{
		en
		{
			string file = "locale/en.hxx"
			string name = "English"
		}
		fr
		{
			string file = "locale/fr.hxx"
			string name = "Francais"
		}
	}
}

game
{
	current
	{
		string stage = ""
		int floor = 0
		uint level_seed = 0
		temp
		{
			a { }
			b { }
		}
	}
	chapters
	{
		chapter_def chapter_1
		{
			string display_name = "ch_one"
			int stage_count = 3
			int base_level_seed = 1000
		}
		chapter_def chapter_2
		{
			int stage_count = 3
			int base_level_seed = 100
			int required_rating = 3
		}
	}
	stages
	{
		sg_StageDef B
		{
			int next_home_index = 1
		}
		sg_StageDef mission_a
		{
			string debug_loadout = "heavy"
			int reward2_grade = 2
		}
	}
	weapon1h
	{
		game_weapon_def pistol
		{
			int cost = 300
			string display = "ui_pistol"
		}
	}
	hats
	{
		game_equip_def cap
		{
			int cost = 120
		}
	}
	ui
	{
		bool is_challenge = false
		cant_afford { }
		confirm_purchase { }
		complete_shaft1 { }
		complete_shaft2 { }
		complete_shaft3 { }
		intro_shaft2 { }
		intro_shaft3 { }
		max_rating_shaft { }
	}
	loading
	{
		screen_a { }
		screen_b { }
		screen_c { }
	}
	hints
	{
		hint_a { }
	}
}

// Configuration the game starts from: the defaults new player data is made
// from, the platform's data, and the player's settings before a save exists.
// A loaded save replaces "/savegame" with the player's own.

// Templates of player data; a new profile is a copy of "profile".
defaults
{
	sg_ProfileDef profile
	{
		sg_ProfileStats statistics { }
		// One gr_ChapterStats per chapter of "/game.chapters", named after
		// it and in the same order: a chapter's lock reads the entry before
		// its own.
		chapter_stats
		{
			gr_ChapterStats chapter_1 { }
			gr_ChapterStats chapter_2 { }
		}
		floor_stats { }
		// What a new player owns: one entry per item, named after its
		// definition (weapons.hxx, player.hxx).
		inventory
		{
			node pistol { int upgrade = 0 }
			node shotgun { int upgrade = 0 }
			node no_armor { int upgrade = 0 }
		}
		new_unlock_flags { }
		// What a new player goes into a floor with; a start needs two
		// different weapons and an outfit.
		loadouts
		{
			game_loadout default
			{
				string outfit = "no_armor"
				string weapon0 = "pistol"
				string weapon1 = "shotgun"
			}
		}
	}
}

platform
{
	// The languages offered, in menu order.
	language
	{
		en
		{
			// Compiled by the data build from data/locale/en.hxx.
			string file = "locale/en.qvc"
			string name = "English"
			string ascii_name = "English"
			// The icon of its entry in the language menu: none, the
			// front end's plate has no flags.
			string box = ""
		}
		ru
		{
			// Compiled by the data build from data/locale/ru.hxx.
			string file = "locale/ru.qvc"
			string name = "Русский"
			string ascii_name = "Russian"
			string box = ""
		}
	}
	// Web addresses the game opens.
	url
	{
		string rategame = ""
	}
}

savegame
{
	settings
	{
		bool sound = true
		real sfx_volume = 1.0
		real music_volume = 1.0
		string language = "en"
		// The touch controls: sticks swapped, fixed at their home centres,
		// dragged along by the finger; the sticks' sensitivities (0 the
		// widest radius).
		bool flip_sticks = false
		bool static_sticks = false
		bool drag_sticks = false
		real move_sens = 0.0
		real aim_sens = 0.0
		bool gun_after_throw = false
		// The pause menu's map.
		bool show_minimap = true
	}
}

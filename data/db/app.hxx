// What the game's application reads as it starts: the texture search paths,
// the text values that localised texts embed and the lexicon that names
// them, the language menu, the store's products, the achievements and the
// developer switches.

// Folders the texture manager searches for a texture named without one, in
// order.
texture_paths
{
	textures
	{
		string path = "textures/"
	}
}

game
{
	ui
	{
		// Placeholders of the localised texts: each names the value it
		// shows ("url"). Amounts a player reads (prices, credits, counts)
		// are grouped by thousands as every screen writes them
		// ("CURRENCY_NOPREFIX": "1,500"); the rest are shown plain.
		lexicon
		{
			cost
			{
				string url = "/game.ui.locvalues.cost"
				string format = "CURRENCY_NOPREFIX"
			}
			credits
			{
				string url = "/game.ui.locvalues.credits"
				string format = "CURRENCY_NOPREFIX"
			}
			credits_iap
			{
				string url = "/game.ui.locvalues.credits_iap"
				string format = "CURRENCY_NOPREFIX"
			}
			item_name
			{
				string url = "/game.ui.locvalues.item_name"
			}
			stars
			{
				string url = "/game.ui.locvalues.stars"
				string format = "CURRENCY_NOPREFIX"
			}
			kills
			{
				string url = "/game.ui.locvalues.kills"
				string format = "CURRENCY_NOPREFIX"
			}
			bonus
			{
				string url = "/game.ui.locvalues.bonus"
				string format = "CURRENCY_NOPREFIX"
			}
			floor
			{
				string url = "/game.ui.locvalues.floor"
			}
		}
		// The values themselves; the screens set them before they show a
		// text that uses them.
		locvalues
		{
			int cost = 0
			int credits = 0
			int credits_iap = 0
			stringw item_name = "error"
			int stars = 0
			int kills = 0
			int bonus = 0
			int floor = 0
		}
		options
		{
			// One entry per language the game offers, named after it;
			// missing entries are copies of "language_entry_def".
			language
			{
			}
			language_entry_def
			{
				// A choice of the options list that stores its name as the
				// language setting.
				string type = "enum_string"
				string node_url = "/savegame.settings"
				string param = "language"
				string title = ""
				stringw desc = ""
				string icon = ""
			}
		}
	}
	// The store's products, one child per product identifier: the credits
	// a purchase grants, the icon its brick shows and where the sparkle
	// glints on the pack: the top coin of its tallest stack (unscaled UI
	// units from the icon's centre).
	store
	{
		credits_small
		{
			uint credits = 500
			string icon = "ICON_CREDITS_SMALL"
			vec2 spark_offset = 15, 4
		}
		credits_medium
		{
			uint credits = 1200
			string icon = "ICON_CREDITS_MEDIUM"
			vec2 spark_offset = 59, -29
		}
		credits_large
		{
			uint credits = 3000
			string icon = "ICON_CREDITS_LARGE"
			vec2 spark_offset = 59, -62
		}
	}
}

// The game network's achievements, one child per achievement.
achievements
{
}

// Switches for development, changed from the console.
dev
{
	bool hide_hud = false
	bool cheat_stages = false
	bool cheat_gear = false
	bool cheat_godmode = false
}

// The application tests' database: what the start-up reads, with the cases
// the tests look for (a texture path listed twice, a language whose menu
// entry exists already, a language whose strings do not load).
texture_paths
{
	first
	{
		string path = "tex/"
	}
	second
	{
		string path = "ui/"
	}
	again
	{
		string path = "tex/"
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
			string box = "FLAG_EN"
		}
		fr
		{
			string file = "locale/fr.hxx"
			string name = "Français"
			string ascii_name = "French"
			string box = "FLAG_FR"
		}
		// Its compiled file is missing: it cannot be selected.
		de
		{
			string file = "locale/missing.qvb"
			string name = "Deutsch"
		}
	}
}

// The profile a purchase of credits reaches.
defaults
{
	sg_ProfileDef profile
	{
		sg_ProfileStats statistics { }
	}
}

savegame
{
	settings
	{
		string language = ""
	}
}

game
{
	ui
	{
		lexicon
		{
			floor
			{
				string url = "/game.ui.locvalues.floor"
			}
			kills
			{
				string url = "/game.ui.locvalues.kills"
			}
			bonus
			{
				string url = "/game.ui.locvalues.bonus"
			}
		}
		options
		{
			language
			{
				fr
				{
					string title = "old"
					int marker = 7
				}
			}
			language_entry_def
			{
				bool from_template = true
			}
		}
		store
		{
			popups
			{
				error_purchase_payment_no_allowed
				{
				}
				error_purchase_cancelled
				{
				}
				error_purchase_fail
				{
				}
				purchase_complete
				{
					string icon = ""
				}
			}
		}
	}
	store
	{
		credits_small
		{
			uint credits = 500
			string icon = "ICON_SMALL"
		}
		credits_large
		{
			uint credits = 1000
		}
		credits_mid
		{
		}
	}
}

dev
{
	bool cheat_stages = false
}

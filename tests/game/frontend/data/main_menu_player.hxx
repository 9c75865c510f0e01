// The main menu's golden picture: a player whose profile template equips a
// pistol upgraded two and a half levels and an outfit, the secondary slot
// left empty, on floor 3 of a chapter of twelve. The icons are the front
// end's plate images. The profile is made from the template in "savegame"
// at its first use.
savegame
{
	string active_profile = "current_profile"
}
defaults
{
	sg_ProfileDef profile
	{
		inventory
		{
			node pistol { real upgrade = 2.5 }
		}
		loadouts
		{
			game_loadout default
			{
				string outfit = "plated_suit"
				string weapon0 = "pistol"
			}
		}
	}
}
game
{
	weapon2h
	{
		game_weapon_def pistol
		{
			box icon { string box = "ICON_PISTOL" }
		}
	}
	outfit
	{
		game_equip_def plated_suit
		{
			string slot = "outfit"
			box icon { string box = "ARMOR_HEAVY" }
		}
	}
	chapters
	{
		chapter_def ch_first
		{
			int stage_count = 12
		}
	}
}

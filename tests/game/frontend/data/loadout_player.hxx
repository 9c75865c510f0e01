// The player the loadout and armour pages' pictures show the game's own
// weapons and outfits to: 1000 credits, the pistol upgraded to 2.5 with 42
// kills, the shotgun, the plain and the light outfit, equipped with the
// pistol, the shotgun and the light armour.
savegame
{
	sg_ProfileDef current_profile
	{
		sg_ProfileStats statistics { int credits = 1000 }
		inventory
		{
			pistol
			{
				real upgrade = 2.5
				int kills = 42
			}
			shotgun
			{
				real upgrade = 0
				int kills = 7
			}
			no_armor { real upgrade = 0 }
			light_armor { real upgrade = 0 }
		}
		new_unlock_flags { }
		loadouts
		{
			game_loadout default
			{
				string weapon0 = "pistol"
				string weapon1 = "shotgun"
				string outfit = "light_armor"
			}
		}
	}
}

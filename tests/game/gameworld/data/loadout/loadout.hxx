// The loadout command's items, one in each group it checks, all drawn with
// the shield's sphere of the puppets' data; and the active profile with its
// "default" loadout: a pistol and two grenades, no two-handed weapon, no
// hat and no outfit.
game
{
	hats
	{
		game_equip_def cap
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string slot = "hat"
		}
	}
	weapon1h
	{
		game_weapon_def pistol
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string anim_class = "gun"
			int magazine = 12
			int ammo_max = 120
		}
	}
	weapon2h
	{
		game_weapon_def rifle
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string anim_class = "rifle"
			int magazine = 30
			int ammo_max = 300
		}
	}
	grenade
	{
		game_weapon_def frag
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string anim_class = "grenade"
			int magazine = 1
			int ammo_max = 5
			bool grenade = true
		}
	}
}

savegame
{
	string active_profile = "p1"
	sg_ProfileDef p1
	{
		loadouts
		{
			game_loadout default
			{
				string weapon0 = "/game.weapon1h.pistol"
				string grenade0 = "/game.grenade.frag"
				string grenade1 = "/game.grenade.frag"
			}
		}
	}
}

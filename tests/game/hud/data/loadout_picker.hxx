// The in-game loadout picker's tests: three pistols (the first two owned),
// two rifles, two grenade kinds, one hat and four outfits whose stats
// definitions move at 1.25, 1.5, 1.0 and nothing, with their noise
// modifiers (one in lower case, two in one outfit), an outfit without stats,
// and a profile owning all but the third pistol, the hat and the last outfit
// with the one- and two-handed groups marked new.
game
{
	weapon1h
	{
		game_weapon_def pistol_a
		{
			string display = "Pistol A"
			string type_displayname = "Handgun"
			box icon { string box = "TEST_PISTOL" }
			box brand { string box = "TEST_BRAND" }
			int ammo_max = 60
			int magazine = 12
			real reload_dur = 2
			int stars = 2
			real eff_range = 7.4
			real dmg_min = 12.7
			real fire_rate = 4
			int noise = 7
		}
		game_weapon_def pistol_b
		{
			string display = "100% %d"
			box icon { string box = "TEST_PISTOL" }
			real eff_range = 7.5
			real dmg_ambush = 1.25
		}
		game_weapon_def pistol_c
		{
			string display = "Pistol C"
		}
	}
	weapon2h
	{
		game_weapon_def rifle_a
		{
			string display = "Rifle A"
			box icon { string box = "TEST_RIFLE" }
			int ammo_max = 120
			real eff_range = 12
		}
		game_weapon_def rifle_b
		{
			string display = "Rifle B"
			box icon { string box = "TEST_RIFLE" }
			int ammo_max = 0
			real eff_range = -3
		}
	}
	grenade
	{
		game_weapon_def frag
		{
			string display = "Frag"
			string description = "Frag desc"
			box icon { string box = "TEST_GRENADE" }
			bool grenade = true
			int ammo_max = 3
		}
		game_weapon_def smoke
		{
			string display = "Smoke"
			bool grenade = true
			int ammo_max = 3
		}
	}
	hats
	{
		game_equip_def cap
		{
			string display = "Cap"
			string description = "Cap desc"
			string slot = "hat"
		}
	}
	outfit
	{
		game_equip_def steady
		{
			string display = "Steady"
			string def = "/game.outfit_stats.steady"
			mod_a
			{
				string type = "mod_noise_movement"
				real amount = -0.25
			}
		}
		game_equip_def quick
		{
			string display = "Quick"
			string def = "/game.outfit_stats.quick"
			mod_a
			{
				string type = "MOD_NOISE_MOVEMENT"
				real amount = 0.5
			}
			mod_b
			{
				string type = "MOD_NOISE_MOVEMENT"
				real amount = 0.9
			}
		}
		game_equip_def slow
		{
			string display = "Slow"
			string def = "/game.outfit_stats.slow"
			mod_a
			{
				string type = "MOD_NOISE_MOVEMENT"
				real amount = 0.00005
			}
		}
		game_equip_def still
		{
			string display = "Still"
			string def = "/game.outfit_stats.still"
		}
		game_equip_def plain
		{
			string display = "Plain"
			string description = "Plain desc"
		}
	}
	outfit_stats
	{
		steady
		{
			real max_health = 100
			real max_shield = 20
			real movement_speed = 1.25
		}
		quick { real movement_speed = 1.5 }
		slow { real movement_speed = 1.0 }
		still { real max_health = 5 }
	}
}

savegame
{
	sg_ProfileDef current_profile
	{
		inventory
		{
			pistol_a { real upgrade = 0 }
			pistol_b { real upgrade = 0 }
			rifle_a { real upgrade = 0 }
			rifle_b { real upgrade = 0 }
			frag { real upgrade = 0 }
			smoke { real upgrade = 0 }
			steady { real upgrade = 0 }
			quick { real upgrade = 0 }
			slow { real upgrade = 0 }
			still { real upgrade = 0 }
		}
		new_unlock_flags
		{
			bool weapon1h = true
			bool weapon2h = true
		}
		loadouts
		{
			game_loadout default
			{
				string weapon0 = "/game.weapon1h.pistol_a"
				string weapon1 = "/game.weapon2h.rifle_a"
				string grenade0 = "/game.grenade.frag"
			}
		}
	}
}

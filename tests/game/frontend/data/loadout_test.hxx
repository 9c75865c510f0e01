// The loadout and armour pages' tests: three weapons (an unaffordable
// shotgun, an upgraded rifle, a free cannon that never overheats), three
// outfits whose stats definitions grant two of three combo specials, and a
// profile with 1000 credits owning the rifle and the cannon, equipped with
// the cannon, the rifle and the second outfit.
game
{
	weapon2h
	{
		game_weapon_def shotgun
		{
			string display = "wpn_shotgun"
			int cost = 5000
			box icon { string box = "TEST_SHOTGUN" }
		}
		game_weapon_def rifle
		{
			string display = "wpn_rifle"
			real ui_damage = 10
			real fire_rate = 5
			int upgrade_type = 0
			real heat_per_shot = 0.2
			real heat_cooling_duration = 2
			int fire_count = 1
			int cost = 300
			box icon { string box = "TEST_RIFLE" }
		}
		game_weapon_def cannon
		{
			string display = "wpn_cannon"
			real ui_damage = 16
			real fire_rate = 5
			int upgrade_type = 2
			real heat_per_shot = 0
			int cost = 0
			box icon { string box = "TEST_CANNON" }
		}
	}
	outfit
	{
		game_equip_def light
		{
			string display = "armor_light"
			string def = "/game.outfit_stats.light"
			int cost = 0
			box icon { string box = "TEST_LIGHT" }
		}
		game_equip_def medium
		{
			string display = "armor_medium"
			string def = "/game.outfit_stats.medium"
			int cost = 800
			box icon { string box = "TEST_MEDIUM" }
		}
		game_equip_def heavy
		{
			string display = "armor_heavy"
			string def = "/game.outfit_stats.heavy"
			int cost = 2000
			box icon { string box = "TEST_HEAVY" }
		}
	}
	outfit_stats
	{
		light
		{
			real max_health = 100
			real movement_speed = 1.0
			combo_specials
			{
				string s0 = "/game.combo.specials.heal"
			}
		}
		medium
		{
			real max_health = 0
			real movement_speed = 0.85
		}
		heavy
		{
			real max_health = 160
			real movement_speed = 0.285
			combo_specials
			{
				string s0 = "/game.combo.specials.heal"
				string s1 = "/game.combo.specials.shield"
			}
		}
	}
	combo
	{
		specials
		{
			combo_special_def heal
			{
				real cooldown = 20
				string name = "combo_heal"
				box icon { string box = "TEST_HEAL" }
			}
			combo_special_def idle
			{
				real cooldown = 0
				string name = "combo_idle"
				box icon { string box = "TEST_IDLE" }
			}
			combo_special_def shield
			{
				real cooldown = 30
				string name = "combo_shield"
				box icon { string box = "TEST_SHIELD" }
			}
		}
	}
}

savegame
{
	sg_ProfileDef current_profile
	{
		sg_ProfileStats statistics { int credits = 1000 }
		inventory
		{
			rifle
			{
				real upgrade = 4.5
				int kills = 17
			}
			cannon { real upgrade = 0 }
			light { real upgrade = 0 }
			medium { real upgrade = 0 }
		}
		new_unlock_flags { }
		loadouts
		{
			game_loadout default
			{
				string weapon0 = "cannon"
				string weapon1 = "rifle"
				string outfit = "medium"
			}
		}
	}
}

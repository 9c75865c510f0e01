// The carried gear of the character tests: a pistol, an automatic rifle, a
// grenade and a melee weapon, two hats of one group and a key of which one
// is carried at most. Every one is drawn with the shield's sphere, which
// the tests' sgbuild folder holds.
game
{
	weapon1h
	{
		game_weapon_def pistol
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string display = "weapon.pistol"
			string anim_class = "gun"
			int magazine = 12
			int ammo_max = 120
			int ammo_pu = 12
			real reload_dur = 1
		}
	}
	weapon2h
	{
		game_weapon_def rifle
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string display = "weapon.rifle"
			string anim_class = "rifle"
			int magazine = 30
			int ammo_max = 300
			int ammo_pu = 30
			real reload_dur = 1.5
			real weight_factor = 0.3
		}
		game_weapon_def baton
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string display = "weapon.baton"
			string anim_class = "melee"
		}
	}
	grenade
	{
		game_weapon_def frag
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string display = "weapon.frag"
			string anim_class = "grenade"
			int magazine = 1
			int ammo_max = 5
			int ammo_pu = 1
			bool grenade = true
		}
	}
	gear
	{
		game_equip_def cap
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string slot = "hat"
		}
		game_equip_def helmet
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string slot = "hat"
		}
	}
	item
	{
		game_item_def key
		{
			res mesh { string url = "/puppets.shield_sphere" }
			bool stackable = true
			int max_stack = 1
		}
		game_item_def medkit
		{
			res mesh { string url = "/puppets.shield_sphere" }
			bool consumable = true
			string pickup_effect = "heal"
			real pickup_value = 0.25
		}
		game_item_def PU_CREDITS
		{
			res mesh { string url = "/puppets.shield_sphere" }
		}
		game_item_def PU_HEAL
		{
			res mesh { string url = "/puppets.shield_sphere" }
		}
		game_item_def PU_WEAPON_UPGRADE
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string pickup_effect = "weapon_upgrade"
		}
		// A loot entry that makes no item.
		node PU_NOTHING
		{
		}
	}
}

// The loadout tests' fixtures: a test outfit and hat carrying equipment
// effects, a weapon with one of its own, and a loadout naming them (and a
// gadget and perk, which add no effects).
game
{
	weapon2h
	{
		game_weapon_def test_carbine
		{
			string m_type = "assault"
			effect0
			{
				string type = "MOD_DAMAGE_ASSAULT"
				real amount = 0.5
			}
		}
	}
	hats
	{
		game_equip_def test_cap
		{
			string slot = "hat"
			effect0
			{
				string type = "MOD_DAMAGE_ALL"
				real amount = 0.2
			}
			effect1
			{
				string type = "INC_DISGUISE_BANDIT"
				real amount = 1
			}
		}
	}
	outfit
	{
		game_equip_def test_suit
		{
			string slot = "outfit"
			effect0
			{
				string type = "INC_MAX_SHIELD"
				real amount = 25
			}
			effect1
			{
				string type = "MOD_DAMAGE_ALL"
				real amount = 0.5
			}
			effect2
			{
				string type = "MOD_MAX_SHIELD"
				real amount = 0.2
			}
		}
	}
	gadgets
	{
		game_equip_def test_scanner
		{
			string slot = "gadget"
			effect0
			{
				string type = "MOD_XP_GAIN"
				real amount = 1
			}
		}
	}
}
loadouts
{
	game_loadout test
	{
		string display_name = "Test"
		string outfit = "test_suit"
		string hat = "test_cap"
		string perk = "lucky"
		string weapon0 = "test_carbine"
		string gadget0 = "test_scanner"
	}
}

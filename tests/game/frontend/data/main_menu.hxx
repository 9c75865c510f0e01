// The main menu tests' loadout and play block: two weapons and an outfit
// whose icons are tiles of the test's tile map, and two chapters, the first
// of twelve floors.
game
{
	weapon2h
	{
		game_weapon_def test_rifle
		{
			box icon { string box = "TEST_RIFLE" }
		}
		game_weapon_def test_pistol
		{
			box icon { string box = "TEST_PISTOL" }
		}
	}
	outfit
	{
		game_equip_def test_suit
		{
			string slot = "outfit"
			box icon { string box = "TEST_SUIT" }
		}
	}
	chapters
	{
		chapter_def ch_first
		{
			string display_name = "ch_first_name"
			int stage_count = 12
			int base_level_seed = 100
		}
		chapter_def ch_second
		{
			int stage_count = 20
		}
	}
}

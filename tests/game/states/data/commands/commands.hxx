// The in-game commands' tests: an effect, a sample, the mission scripts, a
// definition for spawned test objects and the active profile, whose default
// loadout carries a pistol and a rifle. The gear itself is the character
// tests' (tests/game/characters/data/gear.hxx).
cmd_tests
{
	spark
	{
		gFX_seq instance
		{
		}
	}
	sample beep
	{
		string url = "file:none.psn"
	}
	scripts
	{
		hello
		{
		}
	}
	node target
	{
		string type = "cmd_test_target"
	}
}

savegame
{
	string active_profile = "p1"
	sg_ProfileDef p1
	{
		node inventory
		{
		}
		loadouts
		{
			game_loadout default
			{
				string weapon0 = "/game.weapon1h.pistol"
				string weapon1 = "/game.weapon2h.rifle"
			}
		}
	}
}

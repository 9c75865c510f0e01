// The character level tests' content: the script set of the walker (its
// zone scripts), the five step effects, and the loot tables the looters of
// the tests take over.
level_tests
{
	script
	{
		walker
		{
			OnEnter_must_sneak
			{
				bool exclusive = false
			}
			OnLeave_must_sneak
			{
				bool exclusive = false
			}
			OnEnter_cant_sneak
			{
				bool exclusive = false
			}
			OnLeave_cant_sneak
			{
				bool exclusive = false
			}
		}
	}
	step
	{
		dirt
		{
			string type = "fx"
			CDBGameFX instance
			{
			}
		}
		wood
		{
			string type = "fx"
			CDBGameFX instance
			{
			}
		}
		metal
		{
			string type = "fx"
			CDBGameFX instance
			{
			}
		}
		stone
		{
			string type = "fx"
			CDBGameFX instance
			{
			}
		}
		water
		{
			string type = "fx"
			CDBGameFX instance
			{
			}
		}
	}
	loot
	{
		// Credits for a draw up to 0.5, a heal pickup up to 0.8, else
		// nothing.
		node plain
		{
			real PU_CREDITS = 0.5
			real PU_HEAL = 0.3
		}
		// An item definition that does not exist ends the draw.
		node missing
		{
			real PU_MISSING = 1
			real PU_CREDITS = 1
		}
		// A child of "game.item" that makes no item lets the draw walk on.
		node nothing
		{
			real PU_NOTHING = 0.6
			real PU_CREDITS = 0.5
		}
		node upgrade
		{
			real PU_WEAPON_UPGRADE = 1
		}
	}
}

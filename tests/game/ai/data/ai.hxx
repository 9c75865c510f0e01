// The AI tests' definitions: characters whose "ai" nodes hold nothing, the
// blocks of a guard, a guard sniper and a sniper in combat only, values
// that clamp or have the wrong type, one over the game's own speech and
// sounds; a speech node and three sounds.
ai_tests
{
	empty
	{
		ai { }
	}
	guard
	{
		ai
		{
			combat
			{
				bool b_Take_Cover = true
				real f_Repos_Delay = 4
				real f_FOV = -0.25
				real f_DOV = 25
			}
			investigate
			{
				real f_FOV = 0.5
				real f_timeout = 12
			}
			guard
			{
				real f_FOV = 0.7
				real f_DOV = 12
			}
			string speech = "/ai_tests.speech"
			string snd_CURIOUS = "/ai_tests.sounds.curious"
			string snd_ALERTED = "/ai_tests.sounds.alerted"
			string snd_FLEEING = "/ai_tests.sounds.fleeing"
		}
	}
	sniper_guard
	{
		ai
		{
			guard { bool b_Sniper = true }
		}
	}
	combat_sniper
	{
		ai
		{
			combat { bool b_Sniper = true }
		}
	}
	// The fire range 5..2 and an aim maximum below the default minimum; a
	// sight distance of the wrong type.
	clamped
	{
		ai
		{
			combat
			{
				real f_FireTime_Min = 5
				real f_FireTime_Max = 2
				real f_AimTime_Max = 0.5
				string f_DOV = "far"
			}
		}
	}
	// The game's guard lines and alert sounds (data/db/ai.hxx).
	game_guard
	{
		ai
		{
			string speech = "/game.speech.guard"
			string snd_CURIOUS = "/game.sounds.ai.snd_CURIOUS"
			string snd_ALERTED = "/game.sounds.ai.snd_ALERTED"
			string snd_FLEEING = "/game.sounds.ai.snd_FLEEING"
		}
	}
	speech
	{
		WhatWasThat
		{
			string a = "AI_TEST_WHAT_A"
			string b = "AI_TEST_WHAT_B"
			string c = "AI_TEST_WHAT_C"
		}
		ThatWasNothing { }
		CantSeeEnemy { string a = "AI_TEST_CANT_SEE" }
		Grenade { string a = "AI_TEST_GRENADE" }
		DeathCry { string a = "AI_TEST_DEATH" }
		DeathCry_KnowEnemy { string a = "AI_TEST_DEATH_ENEMY" }
	}
	sounds
	{
		curious { }
		alerted { }
		fleeing { }
	}
}

// The AI's shared content: the guards' speech lines, each a node whose
// parameters are the text keys one of which is said at random, and the
// samples the AI plays when its alert state changes. Every sample sets its
// volume: one that does not is silent.
game
{
	speech
	{
		guard
		{
			WhatWasThat
			{
				string a = "AI_GUARD_WHAT_WAS_THAT_1"
				string b = "AI_GUARD_WHAT_WAS_THAT_2"
				string c = "AI_GUARD_WHAT_WAS_THAT_3"
			}
			ThatWasNothing
			{
				string a = "AI_GUARD_THAT_WAS_NOTHING_1"
				string b = "AI_GUARD_THAT_WAS_NOTHING_2"
			}
			CantSeeEnemy
			{
				string a = "AI_GUARD_CANT_SEE_ENEMY_1"
				string b = "AI_GUARD_CANT_SEE_ENEMY_2"
			}
			StartFindEnemy
			{
				string a = "AI_GUARD_START_FIND_ENEMY_1"
				string b = "AI_GUARD_START_FIND_ENEMY_2"
				string c = "AI_GUARD_START_FIND_ENEMY_3"
			}
			CantFindEnemy
			{
				string a = "AI_GUARD_CANT_FIND_ENEMY_1"
				string b = "AI_GUARD_CANT_FIND_ENEMY_2"
			}
			EnemySighted
			{
				string a = "AI_GUARD_ENEMY_SIGHTED_1"
				string b = "AI_GUARD_ENEMY_SIGHTED_2"
				string c = "AI_GUARD_ENEMY_SIGHTED_3"
			}
			EnemySighted_NonAlerted
			{
				string a = "AI_GUARD_ENEMY_SIGHTED_CALM_1"
				string b = "AI_GUARD_ENEMY_SIGHTED_CALM_2"
			}
			Grenade
			{
				string a = "AI_GUARD_GRENADE_1"
				string b = "AI_GUARD_GRENADE_2"
			}
			DeathCry
			{
				string a = "AI_GUARD_DEATH_CRY_1"
			}
			DeathCry_KnowEnemy
			{
				string a = "AI_GUARD_DEATH_CRY_ENEMY_1"
			}
		}
	}
	sounds
	{
		ai
		{
			sample snd_CURIOUS
			{
				string url = "file:sounds/ai_curious.psn"
				real volume = 0.7
			}
			sample snd_ALERTED
			{
				string url = "file:sounds/ai_alerted.psn"
				real volume = 0.8
			}
			sample snd_FLEEING
			{
				string url = "file:sounds/ai_fleeing.psn"
				real volume = 0.8
			}
		}
	}
}

// The sniper and melee tests' weapons: a close one, used from 0 and fired
// up to 3, and a far one, used from 3 and fired up to 13.
invest_tests
{
	game_weapon_def close
	{
		string anim_class = "melee"
		real ai_mindist = 0
		real ai_maxdist = 2
	}
	game_weapon_def far
	{
		string anim_class = "gun"
		real ai_mindist = 3
		real ai_maxdist = 12
	}
}

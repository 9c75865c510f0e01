// The combat state tests' weapon: a rifle that keeps 2 from its target and
// fights from up to 9.
combat_tests
{
	game_weapon_def rifle
	{
		real ai_mindist = 2
		real ai_maxdist = 9
	}
}

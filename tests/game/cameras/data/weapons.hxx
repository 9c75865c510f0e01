// The chase camera tests' weapons: one with a scope, one without.
camera_tests
{
	game_weapon_def scoped
	{
		real sniper_scope = 1
		real weight_factor = 0
	}
	game_weapon_def plain
	{
		string display = "weapon.plain"
	}
}

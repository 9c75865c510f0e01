// Six plain weapons for the loadout page's grid.
game
{
	weapon2h
	{
		game_weapon_def w0 { }
		game_weapon_def w1 { }
		game_weapon_def w2 { }
		game_weapon_def w3 { }
		game_weapon_def w4 { }
		game_weapon_def w5 { }
	}
}

// The HUD's own resources ("/game.special"): the smoke texture the local
// player's laser beam drifts in (the weapon lamps' smoke).
game
{
	special
	{
		tex laser_smoke
		{
			string url = "file:data/textures/Laser_smoke.pvr"
		}
	}
}

// The HUD's heart monitor ("/game.ui.hud.heart"): "heartrate_range" is the
// beats a minute at no health and at full health, "heartrate_volume" the
// health ratio below which the beat is heard and the one from which it is
// heard at full volume.
game
{
	ui
	{
		hud
		{
			heart
			{
				vec2 heartrate_range = 180, 60
				vec2 heartrate_volume = 0.75, 0.15
			}
		}
	}
}

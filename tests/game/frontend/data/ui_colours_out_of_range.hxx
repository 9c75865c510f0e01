// Palette entries outside 0..1 and in between, and a player's settings
// with the widest movement stick.
game
{
	ui
	{
		argb RGB_RED = 1, 1.5, -0.5, 0.25
		argb RGB_GREEN = 1, 1, 0.5, 0.25
		argb RGB_WHITE = 1, 1, 1, 1
		argb RGB_DEEPBLUE = 1, 0, 0, 1
		argb RGB_COIN = 0.1, 1, 1, 1
	}
}
savegame
{
	settings
	{
		real move_sens = 1.0
		bool static_sticks = true
	}
}

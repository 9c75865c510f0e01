// A "/game.ui" without a palette entry.
game
{
	ui
	{
	}
}

// The game-over page's buttons ("/game.ui.game_over"), in the order they
// stand in the corner column: each child's "caption" is the text key of its
// label, "icon" the image drawn on it and "action" what it runs: "respawn"
// revives the player where it fell, anything else runs as a console command
// line.
game
{
	ui
	{
		game_over
		{
			respawn
			{
				string caption = "ui_respawn"
				box icon { string box = "ICON_RESTART" }
				string action = "respawn"
			}
			menu
			{
				string caption = "ui_quit_to_menu"
				box icon { string box = "ICON_NO_EXIT" }
				string action = "goto_frontend"
			}
		}
	}
}

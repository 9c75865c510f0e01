// The stage-end page's end buttons ("/game.ui.frontend.level_end"), in the
// order they stand in the corner column: each child's "caption" is the text
// key of its label, "icon" the image drawn on it and "action" the console
// command line it runs. "i_challenge" is a button only while challenges are
// enabled. The rating screen's star is the scene "nuke" of
// "/game.ui.rating" (tools/sgbuild); its "anim_events" are kept with it.
game
{
	ui
	{
		rating
		{
			res nuke
			{
				string url = "file:rating_star.sg"
			}
			anim_events
			{
			}
		}
		frontend
		{
			level_end
			{
				continue
				{
					string caption = "ui_continue"
					box icon { string box = "ICON_PLAY" }
					string action = "ingame_continue"
				}
				restart
				{
					string caption = "ui_restart_stage"
					string action = "restart_stage"
				}
				i_challenge
				{
					string caption = "ui_issue_challenge"
					box icon { string box = "ICON_CHALLENGE_FLOOR" }
					string action = "issue_challenge"
				}
			}
		}
	}
}

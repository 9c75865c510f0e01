// The interface sounds: the sample nodes over the game's sounds, and the UI
// sound bank "/game.ui.sounds", which links each event name to the sample (or
// sample group) it plays. Every sample sets its volume: one that does not is
// silent.
game
{
	sounds
	{
		ui
		{
			sample click
			{
				string url = "file:sounds/ui_click.psn"
				real volume = 1.0
			}
			sample back
			{
				string url = "file:sounds/ui_back.psn"
				real volume = 1.0
			}
			sample tone
			{
				string url = "file:sounds/tone_1khz.psn"
				real volume = 0.5
			}
			sample pickup
			{
				string url = "file:sounds/pickup.psn"
				real volume = 0.8
			}
			sample impact
			{
				string url = "file:sounds/impact.psn"
				real volume = 0.7
			}
			// The stage-end count runs it until the count stops it.
			sample counter
			{
				string url = "file:sounds/alarm_loop.psn"
				bool loop = true
				real volume = 0.3
			}
		}
	}
	ui
	{
		sounds
		{
			string MENU_action = "/game.sounds.ui.click"
			string MENU_locked = "/game.sounds.ui.back"
			string MENU_back = "/game.sounds.ui.back"
			string MENU_navigate = "/game.sounds.ui.click"
			string MENU_popup = "/game.sounds.ui.tone"
			string MENU_counterloop = "/game.sounds.ui.counter"
			string MENU_showline = "/game.sounds.ui.click"
			string MENU_buy = "/game.sounds.ui.pickup"
			string HUD_weapon_switch = "/game.sounds.ui.click"
			string HUD_combo_select = "/game.sounds.ui.click"
			string HUD_combo_fail = "/game.sounds.ui.back"
			string HUD_combo_gained = "/game.sounds.ui.pickup"
			string HUD_combo_lost = "/game.sounds.ui.back"
			string HUD_combo_end = "/game.sounds.ui.tone"
			string HEART_beat = "/game.sounds.ui.impact"
			string RATING_fill = "/game.sounds.ui.pickup"
			string RATING_lost = "/game.sounds.ui.back"
			string ELEVATOR_open = "/game.sounds.ui.impact"
			string ELEVATOR_close = "/game.sounds.ui.impact"
		}
	}
}

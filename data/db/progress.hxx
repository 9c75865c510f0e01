// What the game plays and what it can play: the current game, the chapters
// and stages, the challenge flag and the popups the progress shows.
game
{
	// The current game. Not saved: it starts afresh at every launch.
	current
	{
		string stage = ""
		string stage_path = "data/missions/"
		string chapter = ""
		int floor = 0
		uint level_seed = 0
		string loadout = ""
		int difficulty = 0
		// Scratch of the run, emptied at every stage start.
		temp { }
	}
	// The chapters in chapter order ("chapter_1", "chapter_2", ...), each a
	// chapter_def: a shaft of "stage_count" floors, floor f generated from
	// the seed "base_level_seed" + f. A chapter opens once the one before it
	// has reached "required_rating" stars in all.
	chapters
	{
		chapter_def chapter_1
		{
			string display_name = "chapter.chapter_1"
			string description = "chapter.chapter_1_desc"
			res model
			{
				string url = "file:ui_shaft_1.sg"
			}
			int difficulty = 0
			int stage_count = 3
			int base_level_seed = 1000
			int required_rating = 0
		}
		chapter_def chapter_2
		{
			string display_name = "chapter.chapter_2"
			string description = "chapter.chapter_2_desc"
			res model
			{
				string url = "file:ui_shaft_2.sg"
			}
			int difficulty = 5
			int stage_count = 3
			int base_level_seed = 2000
			int required_rating = 3
		}
	}
	// The missions and home stages, each a sg_StageDef.
	stages { }
	ui
	{
		bool is_challenge = false
		// The popups of the progress and the purchases. The purchase popups
		// show the item's "{item_name}" and "{cost}"; "confirm_purchase" buys
		// the item that awaits confirmation.
		ui_Popup cant_afford
		{
			string title = "popup_cant_afford_title"
			string message = "popup_cant_afford_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup confirm_purchase
		{
			string title = "popup_confirm_purchase_title"
			string message = "popup_confirm_purchase_message"
			string font = "font_30"
			node buy
			{
				string caption = "popup_button_buy"
				string action = "confirm_purchase"
				box icon { string box = "ICON_CURRENCY" }
				bool default_selection = true
			}
			node cancel
			{
				string caption = "popup_button_cancel"
			}
		}
		ui_Popup complete_shaft1
		{
			string title = "popup_complete_shaft1_title"
			string message = "popup_complete_shaft1_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup complete_shaft2
		{
			string title = "popup_complete_shaft2_title"
			string message = "popup_complete_shaft2_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup complete_shaft3
		{
			string title = "popup_complete_shaft3_title"
			string message = "popup_complete_shaft3_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup intro_shaft2
		{
			string title = "popup_intro_shaft2_title"
			string message = "popup_intro_shaft2_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup intro_shaft3
		{
			string title = "popup_intro_shaft3_title"
			string message = "popup_intro_shaft3_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup max_rating_shaft
		{
			string title = "popup_max_rating_shaft_title"
			string message = "popup_max_rating_shaft_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
	}
}

// The floor being played: loading links its "world" to the mission it read
// ("/game.mission"), and the play state loads its world from there.
current_game { }

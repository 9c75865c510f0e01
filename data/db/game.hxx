// The game's own data; its content arrives with the game's kinds.
game
{
	ui
	{
		// The tutorial pages that a profile's first credit pickup and first
		// weapon upgrade open, shown as popups of the current state.
		ui_Popup tutorial_first_credit
		{
			string title = "popup_tutorial_credit_title"
			string message = "popup_tutorial_credit_message"
			string font = "font_30"
			string icon = "ICON_CREDITS"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup tutorial_first_upgrade
		{
			string title = "popup_tutorial_upgrade_title"
			string message = "popup_tutorial_upgrade_message"
			string font = "font_30"
			string icon = "ICON_UPGRADE"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
	}
}

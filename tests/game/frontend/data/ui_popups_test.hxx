// The popup manager's test popups under "/game.ui.test_popups". Each
// button's "action" runs the test's console command "test_popup", which
// notes its word, or with "show" and a path shows that popup on the same
// manager.
game
{
	ui
	{
		test_popups
		{
			// Three buttons, the third selected first.
			ui_Popup three
			{
				string title = "popup_test_title"
				string message = "popup_test_message"
				node first
				{
					string caption = "popup_button_ok"
					string action = "test_popup note 0"
				}
				node second
				{
					string caption = "popup_button_ok"
					string action = "test_popup note 1"
				}
				node third
				{
					string caption = "popup_button_close"
					string action = "test_popup note 2"
					bool default_selection = true
				}
			}
			// Three buttons the test disables; none marked, so the first is
			// selected first.
			ui_Popup disabled
			{
				string message = "popup_test_message"
				node first
				{
					string caption = "popup_button_ok"
				}
				node second
				{
					string caption = "popup_button_ok"
				}
				node third
				{
					string caption = "popup_button_ok"
				}
			}
			// Two buttons, no title, a one-line message.
			ui_Popup two
			{
				string message = "popup_test_message"
				node yes
				{
					string caption = "popup_button_ok"
				}
				node no
				{
					string caption = "popup_button_close"
				}
			}
			// A text popup with a title.
			ui_Popup text
			{
				string title = "popup_test_title"
				string message = "popup_test_message"
			}
			// The welcome style with an icon taller than its box.
			ui_Popup welcome
			{
				string title = "popup_test_title"
				string message = "popup_test_message"
				string style = "Welcome"
				string icon = "TEST_TALL_ICON"
			}
			// A background image the atlas does not have.
			ui_Popup missing_background
			{
				string message = "popup_test_message"
				string background = "NO_SUCH_IMAGE"
				node yes
				{
					string caption = "popup_button_ok"
				}
				node no
				{
					string caption = "popup_button_close"
				}
			}
			// Two buttons under a title, with an icon: the drawn popup's
			// golden picture.
			ui_Popup golden
			{
				string title = "popup_test_title"
				string message = "popup_test_message"
				string icon = "ICON_CREDITS"
				node yes
				{
					string caption = "popup_button_ok"
					bool default_selection = true
				}
				node no
				{
					string caption = "popup_button_close"
				}
			}
			// A button whose command shows the popup with three buttons.
			ui_Popup chain
			{
				string message = "popup_test_message"
				node next
				{
					string caption = "popup_button_ok"
					string action = "test_popup show /game.ui.test_popups.three"
				}
			}
		}
	}
}

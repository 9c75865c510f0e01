// The options list tests' groups under "/game.ui.options". The edited
// values live in "/test_settings" (made by the tests).
game
{
	ui
	{
		options
		{
			// One item of each kind in table order, one without "type", one
			// whose "type" is the slider word capitalised, and two buttons
			// whose "param" is or is not a web address.
			node kinds
			{
				node text
				{
					string type = "text"
					string display = "Plain %s %d text"
				}
				node credits
				{
					string type = "credits"
				}
				node choice
				{
					string type = "enum_string"
					string node_url = "/test_settings"
					string param = "choice"
				}
				node unit
				{
					string type = "slider_unit"
					string node_url = "/test_settings"
					string param = "unit"
				}
				node stepped
				{
					string type = "slider"
					string node_url = "/test_settings"
					string param = "stepped"
				}
				node check
				{
					string type = "checkbox"
					string node_url = "/test_settings"
					string param = "check"
				}
				node link
				{
					string type = "url"
					string param = "www.example.org/help"
				}
				node press
				{
					string type = "button"
					string param = "ww"
				}
				node version
				{
					string type = "version"
				}
				node untyped
				{
					string display = "ui_untyped"
				}
				node capital
				{
					string type = "Slider"
				}
				node web
				{
					string type = "button"
					string param = "www.example.org"
				}
			}
			// The stepped sliders by their ranges, a unit slider and a
			// checkbox.
			node sliders
			{
				node s02
				{
					string type = "slider"
					string node_url = "/test_settings"
					string param = "s02"
					int min = 0
					int max = 2
				}
				node s31
				{
					string type = "slider"
					string node_url = "/test_settings"
					string param = "s31"
					int min = 3
					int max = 1
				}
				node s44
				{
					string type = "slider"
					string node_url = "/test_settings"
					string param = "s44"
					int min = 4
					int max = 4
				}
				node s35
				{
					string type = "slider"
					string node_url = "/test_settings"
					string param = "s35"
					int min = 3
					int max = 5
				}
				node wide
				{
					string type = "slider"
					string node_url = "/test_settings"
					string param = "wide"
					int min = -2147483648
					int max = 2147483647
				}
				node s04
				{
					string type = "slider"
					string node_url = "/test_settings"
					string param = "s04"
					int min = 0
					int max = 4
				}
				node unit
				{
					string type = "slider_unit"
					string node_url = "/test_settings"
					string param = "unit"
				}
				node check
				{
					string type = "checkbox"
					string node_url = "/test_settings"
					string param = "check"
				}
			}
			// Ten choices in the language grid.
			node language
			{
				node l0
				{
					string type = "enum_string"
				}
				node l1
				{
					string type = "enum_string"
				}
				node l2
				{
					string type = "enum_string"
				}
				node l3
				{
					string type = "enum_string"
				}
				node l4
				{
					string type = "enum_string"
				}
				node l5
				{
					string type = "enum_string"
				}
				node l6
				{
					string type = "enum_string"
				}
				node l7
				{
					string type = "enum_string"
				}
				node l8
				{
					string type = "enum_string"
				}
				node l9
				{
					string type = "enum_string"
				}
			}
			node empty
			{
			}
			node about
			{
				node version
				{
					string type = "version"
				}
				node text
				{
					string type = "text"
					string display = "About"
				}
			}
			// Buttons: a popup for signed-out players of a social button, a
			// console line, a line that does not parse, and the sign-in button.
			node buttons
			{
				node popup
				{
					string type = "button"
					string node_url = "/game.ui.test_popup"
					bool is_social = true
					string param = "options_pressed"
				}
				node script
				{
					string type = "button"
					string param = "options_scripted 7"
				}
				node broken
				{
					string type = "button"
					string param = "int = = }"
				}
				node signinout
				{
					string type = "button"
					bool is_signinout = true
				}
			}
		}
		ui_Popup test_popup
		{
			string title = "t"
			string message = "m"
		}
		// A popup with buttons, linked to a button item by a test.
		ui_Popup test_choice
		{
			string title = "t"
			string message = "m"
			node yes
			{
				string caption = "popup_button_ok"
				string action = "options_chosen"
			}
			node no
			{
				string caption = "popup_button_cancel"
				bool default_selection = true
			}
		}
	}
}

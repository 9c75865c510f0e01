// The front end's popups, each a ui_Popup: its "title" and "message" text
// keys, the font of its texts, and one child per button with its
// "caption" key, the "action" command line it runs (none: the button only
// closes the popup), an "icon" box where the button shows one, and the
// button selected when the popup opens ("default_selection").
//
// The first shaft's intro, which the MENU state queues until the first
// floor of the first chapter has been started; the three loadout refusals
// of the stage start (a weapon slot empty, no outfit, the same weapon
// twice); the rate-the-game prompt; and the store's purchase results.
game
{
	ui
	{
		ui_Popup intro_shaft1
		{
			string title = "popup_intro_shaft1_title"
			string message = "popup_intro_shaft1_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup popup_must_equip_weapon
		{
			string title = "popup_loadout_title"
			string message = "popup_must_equip_weapon_message"
			string font = "font_30"
			node equip
			{
				string caption = "popup_button_equip"
				string action = "fe_weaponselect 0"
				bool default_selection = true
			}
			node close
			{
				string caption = "popup_button_close"
			}
		}
		ui_Popup popup_must_equip_armor
		{
			string title = "popup_loadout_title"
			string message = "popup_must_equip_armor_message"
			string font = "font_30"
			node equip
			{
				string caption = "popup_button_equip"
				string action = "fe_armorselect"
				bool default_selection = true
			}
			node close
			{
				string caption = "popup_button_close"
			}
		}
		ui_Popup popup_same_weapon
		{
			string title = "popup_loadout_title"
			string message = "popup_same_weapon_message"
			string font = "font_30"
			node change
			{
				string caption = "popup_button_change_weapon"
				string action = "fe_weaponselect 1"
				bool default_selection = true
			}
			node close
			{
				string caption = "popup_button_close"
			}
		}
		// The answers of "rate_game": 1 rates, 0 asks again later, any other
		// never asks again.
		ui_Popup rate_game
		{
			string title = "popup_rate_game_title"
			string message = "popup_rate_game_message"
			string font = "font_30"
			node rate
			{
				string caption = "popup_button_rate"
				string action = "rate_game 1"
				bool default_selection = true
			}
			node later
			{
				string caption = "popup_button_later"
				string action = "rate_game 0"
			}
			node never
			{
				string caption = "popup_button_never"
				string action = "rate_game 2"
			}
		}
		store
		{
			// The results of a purchase: UIStore picks one by the store's
			// error code; "purchase_complete" gets the bought product's icon.
			popups
			{
				ui_Popup purchase_complete
				{
					string title = "popup_purchase_complete_title"
					string message = "popup_purchase_complete_message"
					string font = "font_30"
					string icon = ""
					node ok
					{
						string caption = "popup_button_ok"
						bool default_selection = true
					}
				}
				ui_Popup error_purchase_payment_no_allowed
				{
					string title = "popup_purchase_error_title"
					string message = "popup_purchase_not_allowed_message"
					string font = "font_30"
					node ok
					{
						string caption = "popup_button_ok"
						bool default_selection = true
					}
				}
				ui_Popup error_purchase_cancelled
				{
					string title = "popup_purchase_error_title"
					string message = "popup_purchase_cancelled_message"
					string font = "font_30"
					node ok
					{
						string caption = "popup_button_ok"
						bool default_selection = true
					}
				}
				ui_Popup error_purchase_fail
				{
					string title = "popup_purchase_error_title"
					string message = "popup_purchase_failed_message"
					string font = "font_30"
					node ok
					{
						string caption = "popup_button_ok"
						bool default_selection = true
					}
				}
			}
		}
	}
}

// The options page: its entries ("/game.ui.frontend.options"), each with
// the "caption" key of its button and an "icon" box; the groups of
// "/game.ui.options" the entries open (the "language" group is made at
// start-up from the languages, in app.hxx); and the page's two popups.
//
// An item of a group names its kind ("type"), its caption ("display"), the
// node it edits ("node_url") and the parameter there ("param"); a url item's
// "param" is the address, a button item's the console line it runs. A
// slider is 150 high rather than a button's 110, so that its caption clears
// the bar under it and the knob riding the bar.
game
{
	ui
	{
		frontend
		{
			options
			{
				node language
				{
					string caption = "ui_options_language"
					box icon { string box = "ICON_OPTIONS" }
				}
				node sound
				{
					string caption = "ui_options_sound"
					box icon { string box = "ICON_OPTIONS" }
				}
				node controls
				{
					string caption = "ui_options_controls"
					box icon { string box = "ICON_OPTIONS" }
				}
				node graphics
				{
					string caption = "ui_options_graphics"
					box icon { string box = "ICON_OPTIONS" }
				}
				node achievement
				{
					string caption = "ui_options_achievement"
					box icon { string box = "ICON_CHALLENGE_ACHIEVEMENT" }
				}
				node social
				{
					string caption = "ui_options_social"
					box icon { string box = "ICON_LEADERBOARD_SMALL" }
				}
				node about
				{
					string caption = "ui_options_about"
					box icon { string box = "ICON_PROFILEDEFAULT" }
				}
				node reset_profile
				{
					string caption = "ui_options_reset_profile"
					box icon { string box = "ICON_RESTART" }
				}
			}
		}
		options
		{
			node sound
			{
				node sound
				{
					string type = "checkbox"
					string display = "ui_option_sound"
					string node_url = "/savegame.settings"
					string param = "sound"
				}
				node sfx_volume
				{
					string type = "slider_unit"
					real height = 150.0
					string display = "ui_option_sfx_volume"
					string node_url = "/savegame.settings"
					string param = "sfx_volume"
				}
				node music_volume
				{
					string type = "slider_unit"
					real height = 150.0
					string display = "ui_option_music_volume"
					string node_url = "/savegame.settings"
					string param = "music_volume"
				}
			}
			node controls
			{
				node flip_sticks
				{
					string type = "checkbox"
					string display = "ui_option_flip_sticks"
					string node_url = "/savegame.settings"
					string param = "flip_sticks"
				}
				node static_sticks
				{
					string type = "checkbox"
					string display = "ui_option_static_sticks"
					string node_url = "/savegame.settings"
					string param = "static_sticks"
				}
				node drag_sticks
				{
					string type = "checkbox"
					string display = "ui_option_drag_sticks"
					string node_url = "/savegame.settings"
					string param = "drag_sticks"
				}
				node gun_after_throw
				{
					string type = "checkbox"
					string display = "ui_option_gun_after_throw"
					string node_url = "/savegame.settings"
					string param = "gun_after_throw"
				}
				node move_sens
				{
					string type = "slider_unit"
					real height = 150.0
					string display = "ui_option_move_sens"
					string node_url = "/savegame.settings"
					string param = "move_sens"
				}
				node aim_sens
				{
					string type = "slider_unit"
					real height = 150.0
					string display = "ui_option_aim_sens"
					string node_url = "/savegame.settings"
					string param = "aim_sens"
				}
			}
			node about
			{
				bool show_social_user = true
				node credits
				{
					string type = "credits"
					real height = 420.0
					node credited
					{
						string design = "Design and code: the vost developers"
						string art = "Images and sounds: made by the game's own tools"
						string fonts = "Fonts: Aldrich, DejaVu Sans, Noto Sans CJK"
					}
				}
				node version
				{
					string type = "version"
					real height = 60.0
				}
				node website
				{
					string type = "url"
					string display = "ui_option_website"
					string param = "https://www.example.org"
					real height = 60.0
				}
				node signinout
				{
					string type = "button"
					string display = "ui_sign_in"
					string param = "social_signinout"
					bool is_signinout = true
					bool is_social = true
				}
			}
		}
		ui_Popup popup_achievement_unavailable
		{
			string title = "popup_achievement_unavailable_title"
			string message = "popup_achievement_unavailable_message"
			string font = "font_30"
			node ok
			{
				string caption = "popup_button_ok"
				bool default_selection = true
			}
		}
		ui_Popup confirm_reset
		{
			string title = "popup_confirm_reset_title"
			string message = "popup_confirm_reset_message"
			string font = "font_30"
			node reset
			{
				string caption = "popup_button_reset"
				string action = "reset_profile"
			}
			node cancel
			{
				string caption = "popup_button_cancel"
				bool default_selection = true
			}
		}
	}
}

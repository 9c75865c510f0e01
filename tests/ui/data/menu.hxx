// The menu navigator's test data: one node per menu action kind (and a few
// variants), the parameters the "Set" actions write, and the parameter a
// keyboard request edits.
menu
{
	params
	{
		string name = "Ada"
		int level = 3
		bool music = false
	}
	actions
	{
		node back { }
		node back_two
		{
			uint steps = 2
			bool force = true
		}
		node goto { }
		node goto_root
		{
			string page = "options"
			bool root = true
			bool stack_add = false
		}
		node set_string
		{
			string param = "/menu.params.title"
			string value = "Options"
		}
		node set_string_w
		{
			string param = "/menu.params.wide"
			stringw value = "Sound level"
		}
		node set_int
		{
			string param = "/menu.params.level"
			int value = -7
		}
		node set_bool
		{
			string param = "/menu.params.music"
			bool value = true
		}
		node set_real
		{
			string param = "/menu.params.volume"
			real value = 0.75
		}
		// A bare name is a parameter of the action's own node.
		node on_off
		{
			string param = "toggle"
		}
		node show_message
		{
			string message = "error"
		}
		node fade
		{
			real fadetime = 1.5
			string callback = "done"
		}
		node fade_unknown
		{
			string callback = "nothing"
		}
		node keyboard
		{
			bool flag_email_mode = true
			bool flag_password_mode = true
			bool flag_send_button = true
			string heading = "kb_heading"
			uint max_length = 12
			uint min_length = 3
			string param = "/menu.params.name"
		}
		node keyboard_special
		{
			bool flag_no_special = false
			bool flag_no_special_characters = true
		}
		node keyboard_others
		{
			bool flag_must_center = true
			bool flag_no_cancel = true
			bool flag_password_mode = true
			bool flag_no_entry_shift = true
			bool flag_dont_close = true
			bool flag_no_special = true
			bool flag_chat = true
		}
		node open_url
		{
			string url = "https://example.org/vost"
		}
		node open_url_ingame
		{
			string url = "https://example.org/help"
			bool ingame = true
		}
		node command
		{
			string command = "record one \"two words\""
		}
	}
}

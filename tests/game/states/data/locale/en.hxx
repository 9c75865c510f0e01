// English texts of the states' tests: the prompt with its controller
// variant, the floor label with its value, a hint and the caption.
strings
{
	s0
	{
		string id = "ui_tap_to_start"
		string data = "Tap to start"
	}
	s1
	{
		string id = "ui_tap_to_start_GAMEPAD"
		string data = "Press A to start"
	}
	s2
	{
		string id = "ui_lb_floor"
		string data = "{floor}"
	}
	s3
	{
		string id = "hint_title"
		string data = "Hint"
	}
	s4
	{
		string id = "ui_loading"
		string data = "Loading"
	}
}

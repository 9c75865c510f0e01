// English texts: one key with a controller variant, one without.
strings
{
	s0
	{
		string id = "ui_fire"
		string data = "Tap to fire"
	}
	s1
	{
		string id = "ui_fire_GAMEPAD"
		string data = "Hold R2 to fire"
	}
	s2
	{
		string id = "ui_back"
		string data = "Back"
	}
}

// English texts: one key with a controller variant, one without; a text
// with a placeholder; one key with a game-network variant.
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
	s3
	{
		string id = "floor_line"
		string data = "Floor {floor}"
	}
	s4
	{
		string id = "ui_not_signed_in"
		string data = "Not signed in"
	}
	s5
	{
		string id = "ui_not_signed_in_gc"
		string data = "Sign in to the game network"
	}
	// The kill-streak banner's two lines.
	ui_notif_killstreak
	{
		string id = "ui_notif_killstreak"
		string data = "{kills} kill streak!"
	}
	ui_notif_slaughter_bonus
	{
		string id = "ui_notif_slaughter_bonus"
		string data = "Slaughter bonus +{bonus}"
	}
}

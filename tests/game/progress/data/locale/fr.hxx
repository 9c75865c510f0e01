// French texts.
strings
{
	s0
	{
		string id = "ui_pistol"
		string data = "Pistolet"
	}
}

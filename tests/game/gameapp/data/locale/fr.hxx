// Holds one French text, for ui_back, a key en.hxx also has.
strings
{
	s0
	{
		string id = "ui_back"
		string data = "Retour"
	}
}

// A mission of the states' tests: "/game.mission" with one resource.
game
{
	mission
	{
		string from = "slabs_empty"
		plate art
		{
			string url = "file:ui/extra.plate"
		}
	}
}

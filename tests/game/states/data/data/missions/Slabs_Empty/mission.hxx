// A mission of the states' tests: "/game.mission" with one resource.
game
{
	mission
	{
		string from = "Slabs_Empty"
		plate art
		{
			string url = "file:ui/extra.plate"
		}
	}
}

// A mission of the states' tests: "/game.mission" with one resource.
game
{
	mission
	{
		string from = "harbour"
		plate art
		{
			string url = "file:ui/extra.plate"
		}
	}
}

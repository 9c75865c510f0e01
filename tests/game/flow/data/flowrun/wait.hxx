// Waits: half a second at a quarter-second step ends in the step after the
// one that reached it; a wait of 0 ends in the step that reached it.
flowrun
{
	string script = "main"
	real dt = 0.25
	int steps = 3
	string commands = "say"
}
mission
{
	main
	{
		f_wait zero { }
		f_cmd a
		{
			string cmd = "say before"
		}
		f_wait half
		{
			real dur = 0.5
		}
		f_cmd b
		{
			string cmd = "say after"
		}
	}
}

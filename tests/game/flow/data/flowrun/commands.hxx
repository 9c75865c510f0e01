// Console lines: tokens expanded for the world's scripts (its owner is no
// character), a line that leaves no result, and one polled until its result
// reads 0.
flowrun
{
	string script = "main"
	real dt = 0.25
	int steps = 4
	string commands = "kill say give"
}
mission
{
	main
	{
		f_cmd me
		{
			string cmd = "kill @me@ now"
		}
		f_cmd other
		{
			string cmd = "say @other@ there"
		}
		f_cmd cut
		{
			string cmd = "say a@@b"
		}
		f_cmd open
		{
			string cmd = "give @me"
		}
		f_sync_cmd none
		{
			string cmd = "say once"
		}
		f_sync_cmd zero
		{
			string cmd = "result 0x0"
		}
		f_sync_cmd poll
		{
			string cmd = "result 1"
		}
		f_cmd never
		{
			string cmd = "say never"
		}
	}
}

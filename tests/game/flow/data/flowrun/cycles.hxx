// Cycles: one of three groups per run, wrapping after the last; a cycle
// without children moves on.
flowrun
{
	string script = "main"
	int steps = 4
	bool rerun = true
	string commands = "say"
}
mission
{
	main
	{
		f_cycle turn
		{
			g0
			{
				f_cmd c0
				{
					string cmd = "say group0"
				}
			}
			g1
			{
				f_cmd c1
				{
					string cmd = "say group1"
				}
			}
			g2
			{
				f_cmd c2
				{
					string cmd = "say group2"
				}
			}
		}
		f_cycle bare { }
		f_cmd end
		{
			string cmd = "say end"
		}
	}
}

// Cycles: one of three groups per run, wrapping after the last; a cycle
// without children moves on; unnamed cycles are named in the order they
// first run (the later one in the data first), whatever their place.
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
		f_if later
		{
			string a = "my_go"
			string op = "="
			string b = "1"
			f_cycle
			{
				g
				{
					f_cmd late
					{
						string cmd = "say late"
					}
				}
			}
		}
		f_cycle
		{
			g
			{
				f_cmd early
				{
					string cmd = "say early"
				}
			}
		}
		f_set go
		{
			string a = "my_go"
			string b = "1"
		}
	}
}

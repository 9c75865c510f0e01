// A level's world node as the instance tests read it: three locators (one
// without "la", one at cell key 0, one with a definition path), the patrol
// path "patrol" of three nodes, and two triggers that share the cell whose
// centre is (0.5, 0, 0.5), one of them through the run-time name of that
// cell. Whatever a node leaves out keeps its kind's default.
world
{
	locators
	{
		gloc start
		{
			uint a = 0x7fff7fff
		}
		gloc corner
		{
			uint a = 0
			uint la = 0x7fff7fff
		}
		gloc crate
		{
			string d = "/defs.crate"
			uint a = 0x80007fff
			uint la = 0x7fff8000
		}
	}
	paths
	{
		gpath patrol
		{
			gpnode p0
			{
				uint a = 0x7fff7fff
			}
			gpnode p1
			{
				uint a = 0x7fff8000
				real wait = 2.5
				string text = "stop"
			}
			gpnode p2
			{
				uint a = 0x80008000
				real speed_mod = 0.5
			}
		}
	}
	triggers
	{
		gtrigger door
		{
			_2147450879
			{
				uint a = 0x7fff7fff
			}
		}
		gtrigger hall
		{
			bool must_sneak = true
			floor
			{
				uint a = 0x7fff7fff
			}
			porch
			{
				uint a = 0x80007fff
			}
			note
			{
			}
		}
	}
}
defs
{
	crate
	{
	}
}

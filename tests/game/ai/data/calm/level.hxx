// The calm behaviours' test level. Cell keys: the low half is x + 32767,
// the high half z + 32767, so 0x7fff7fff is the cell whose centre is
// (0.5, 0, 0.5) and 0x7fff8003 the one at (4.5, 0, 0.5).
calm_tests
{
	paths
	{
		// Three nodes in a row: walked to the end and back.
		gpath open
		{
			gpnode n0
			{
				uint a = 0x7fff7fff
			}
			gpnode n1
			{
				uint a = 0x7fff8003
			}
			gpnode n2
			{
				uint a = 0x7fff8007
			}
		}
		// The first and the last node share a cell: a loop.
		gpath loop
		{
			gpnode n0
			{
				uint a = 0x7fff7fff
			}
			gpnode n1
			{
				uint a = 0x7fff8003
			}
			gpnode n2
			{
				uint a = 0x7fff7fff
			}
		}
		// Walked once, ending after a wait at its last node.
		gpath one_way
		{
			bool one_way = true
			gpnode n0
			{
				uint a = 0x7fff7fff
			}
			gpnode n1
			{
				uint a = 0x7fff8003
				real wait = 2
			}
		}
		// A node for each command, the last one holding the walker.
		gpath commands
		{
			gpnode act
			{
				uint a = 0x7fff8001
				string text = "task IDLE_A"
			}
			gpnode bare
			{
				uint a = 0x7fff8003
				string text = "task"
			}
			gpnode door
			{
				uint a = 0x7fff8005
				real wait = 0.5
				string text = "trigger door1"
			}
			gpnode rest
			{
				uint a = 0x7fff8007
				real wait = 2
			}
			gpnode halt
			{
				uint a = 0x7fff8009
				string text = "STOP"
			}
		}
		gpath stop_here
		{
			gpnode halt
			{
				uint a = 0x7fff8001
				string text = "Stop here"
			}
			gpnode beyond
			{
				uint a = 0x7fff8003
			}
		}
		// A sniper's aim points: the second swept at twice the path's speed.
		gpath sniper
		{
			gpnode near
			{
				uint a = 0x7fff8005
			}
			gpnode far
			{
				uint a = 0x80058005
				real speed_mod = 2
			}
		}
	}
	locators
	{
		gloc post
		{
			uint a = 0x80028005
		}
		gloc here
		{
			uint a = 0x7fff7fff
		}
	}
	// The walker's script set.
	scripts
	{
		OnEnter_door1
		{
			bool exclusive = false
		}
		OnLeave_door1
		{
			bool exclusive = false
		}
	}
}

// slab_exit: the checkpoint stands in the middle, facing south. The lift's
// riders are those on "elevator_exit", its platform of 4 x 4 cells; entering
// the exit trigger on its middle cells ends the floor.
locators
{
	gloc checkpoint
	{
		uint a = 0x80098009
		uint la = 0x800a8009
		string d = "/game.slab_points.checkpoint"
	}
}
triggers
{
	gtrigger elevator_exit
	{
		c0
		{
			uint a = 0x80078007
		}
		c1
		{
			uint a = 0x80078008
		}
		c2
		{
			uint a = 0x80078009
		}
		c3
		{
			uint a = 0x8007800a
		}
		c4
		{
			uint a = 0x80088007
		}
		c5
		{
			uint a = 0x80088008
		}
		c6
		{
			uint a = 0x80088009
		}
		c7
		{
			uint a = 0x8008800a
		}
		c8
		{
			uint a = 0x80098007
		}
		c9
		{
			uint a = 0x80098008
		}
		c10
		{
			uint a = 0x80098009
		}
		c11
		{
			uint a = 0x8009800a
		}
		c12
		{
			uint a = 0x800a8007
		}
		c13
		{
			uint a = 0x800a8008
		}
		c14
		{
			uint a = 0x800a8009
		}
		c15
		{
			uint a = 0x800a800a
		}
	}
	gtrigger east_trigger_exit_2
	{
		c0
		{
			uint a = 0x80088008
		}
		c1
		{
			uint a = 0x80088009
		}
		c2
		{
			uint a = 0x80098008
		}
		c3
		{
			uint a = 0x80098009
		}
	}
}

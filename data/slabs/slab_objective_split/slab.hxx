// slab_objective_split: the checkpoint stands in the middle, facing south; the objective is
// to step onto the two cells north-west of it.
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
	gtrigger objective_t
	{
		c0
		{
			uint a = 0x80048004
		}
		c1
		{
			uint a = 0x80048005
		}
	}
}

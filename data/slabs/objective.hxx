// The objective slabs' instances (slab_objective_cross, _dead_end, _split,
// _straight, _turn and slab_final_dead_end name this file in their
// slab.use): the checkpoint stands in the middle, facing south. Their
// objectives: a creature to eliminate, a crate to destroy, a terminal to
// use and the two cells north-west of the middle to step onto.
locators
{
	gloc checkpoint
	{
		uint a = 0x80098009
		uint la = 0x800a8009
		string d = "/game.slab_points.checkpoint"
	}
	gloc objective_e
	{
		uint a = 0x800d800d
		uint la = 0x80098009
		string d = "/game.actor.gorran_A1"
	}
	gloc objective_d
	{
		uint a = 0x8004800d
		uint la = 0x80098009
		string d = "/game.slab_points.objective_crate"
	}
	gloc objective_i
	{
		uint a = 0x800d8004
		uint la = 0x80098009
		string d = "/game.slab_points.objective_terminal"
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

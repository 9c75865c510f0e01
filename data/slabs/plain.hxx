// The plain slabs' instances (slab_cross, slab_dead_end, slab_split,
// slab_straight and slab_turn name this file in their slab.use): the
// checkpoint stands in the middle, facing south, two creature spawn points
// face it, and a lamp on each of the channels 1 to 4 stands in the corners
// of the open floor (a light is placed by its "pos", in slab cells).
locators
{
	gloc checkpoint
	{
		uint a = 0x80098009
		uint la = 0x800a8009
		string d = "/game.slab_points.checkpoint"
	}
	gloc spawn_1
	{
		uint a = 0x800d8005
		uint la = 0x80098009
		string d = "/game.actor.gorran_A1"
	}
	gloc spawn_2
	{
		uint a = 0x8005800c
		uint la = 0x80098009
		string d = "/game.actor.gorran_B"
	}
}
lights
{
	glight lamp_1
	{
		vec3 pos = 3, 0, 3
		int channel = 1
	}
	glight lamp_2
	{
		vec3 pos = 16, 0, 3
		int channel = 2
	}
	glight lamp_3
	{
		vec3 pos = 3, 0, 16
		int channel = 3
	}
	glight lamp_4
	{
		vec3 pos = 16, 0, 16
		int channel = 4
	}
}

// slab_straight: the checkpoint stands in the middle, facing south,
// two creature spawn points face it, and a lamp on each of the channels 1
// to 4 stands in the corners of the open floor.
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
		uint a = 0x80028002
		int channel = 1
	}
	glight lamp_2
	{
		uint a = 0x8002800f
		int channel = 2
	}
	glight lamp_3
	{
		uint a = 0x800f8002
		int channel = 3
	}
	glight lamp_4
	{
		uint a = 0x800f800f
		int channel = 4
	}
}

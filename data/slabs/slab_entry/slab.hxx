// slab_entry: the checkpoint stands in the middle, facing south; the player
// starts on the elevator's platform, facing south too.
locators
{
	gloc checkpoint
	{
		uint a = 0x80098009
		uint la = 0x800a8009
		string d = "/game.slab_points.checkpoint"
	}
	gloc startpoint
	{
		uint a = 0x80088008
		uint la = 0x800b8008
		string d = "/game.slab_points.startpoint"
	}
}
// Two lamps, always on, light the lift from its north-west and south-east.
lights
{
	glight lamp_1
	{
		vec3 pos = 7, 0, 7
	}
	glight lamp_2
	{
		vec3 pos = 14, 0, 14
	}
}

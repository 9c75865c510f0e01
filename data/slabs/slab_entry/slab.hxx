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

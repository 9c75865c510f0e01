// sample: a checkpoint and a spawn point, a trigger over two cells, a lamp
// and an effect node, written in the order the file keeps them.
effects
{
	node sparks
	{
		uint a = 0x80088008
	}
}
locators
{
	gloc checkpoint
	{
		uint a = 0x80098009
		uint la = 0x800a8009
	}
	gloc spawn_1
	{
		uint a = 0x80037fff
	}
}
triggers
{
	gtrigger doorway
	{
		left
		{
			uint a = 0x800b8009
		}
		right
		{
			uint a = 0x800b800a
		}
	}
}
lights
{
	glight lamp
	{
		uint a = 0x80058005
	}
}

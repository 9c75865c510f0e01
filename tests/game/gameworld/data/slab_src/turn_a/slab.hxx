// turn_a: its checkpoint in the middle, facing south.
locators
{
	gloc checkpoint
	{
		uint a = 0x80098009
		uint la = 0x800a8009
	}
}

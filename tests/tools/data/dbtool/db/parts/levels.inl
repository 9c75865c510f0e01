levels
{
	first { string name = "Entry" }
	second { string name = "Below" }
}

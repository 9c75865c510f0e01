// The text printer tests' English texts: a line of 20 characters, whose key
// is 6 long, and a blank line's key.
strings
{
	tw_six
	{
		string id = "tw_six"
		string data = "Six words, then more"
	}
	newline_a
	{
		string id = "newline_a"
		string data = "Not shown at all"
	}
}

// The English texts ("/platform.language.en"): one child of "strings" per
// text, its "id" the key the game asks for and its "data" the text. The data
// build compiles this file into "locale/en.qvc" of data.bar.
strings
{
	// Dialogue lines and remarks.
	line1
	{
		string id = "line1"
		string data = "Who goes there?"
	}
	line2
	{
		string id = "line2"
		string data = "Halt!"
	}
	line3
	{
		string id = "line3"
		string data = "Stay where you are."
	}
	hello
	{
		string id = "hello"
		string data = "Hello."
	}
	// Speakers' names.
	name_guard
	{
		string id = "name.guard"
		string data = "Guard"
	}
	// Outfits.
	outfit_no_armor
	{
		string id = "outfit.no_armor"
		string data = "No armour"
	}
	outfit_no_armor_desc
	{
		string id = "outfit.no_armor.desc"
		string data = "Nothing between you and the bullets."
	}
}

// The Russian texts ("/platform.language.ru"), laid out as the English ones
// (en.hxx). Only the options page's language and sound captions are
// translated; every other key shows as itself. The data build compiles this
// file into "locale/ru.qvc" of data.bar.
strings
{
	ui_options_language
	{
		string id = "ui_options_language"
		string data = "Язык"
	}
	ui_options_sound
	{
		string id = "ui_options_sound"
		string data = "Звук"
	}
}

#import "main.hxx"	// read once, whoever imports it first
set /game.speed -= 0.5
savegame
{
	settings
	{
		real sfx_volume = 0.75
		string language = "en"
	}
}

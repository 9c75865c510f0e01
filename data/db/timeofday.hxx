// The time of day in its new layout: two keyframes of 30 s, each with a
// record for every lighting zone, looping; and the lightning: three flash
// lightings at a random wait of 5 to 15 s, each followed by the thunder.
// Colours are alpha, red, green, blue.
game
{
	timeofday
	{
		bool loop = true
		bool new_format = true
		node anim
		{
			node day
			{
				real duration = 30
				node outdoors
				{
					real r = 20
					real n = 35
					real a = 45
					argb l = 1, 1, 0.95, 0.85
					argb s = 1, 0.1, 0.1, 0.25
				}
				node indoors
				{
					real r = 16
					real n = 35
					real a = 60
					argb l = 1, 0.8, 0.8, 0.75
					argb s = 1, 0.05, 0.05, 0.15
				}
				node bloom
				{
					real r = 20
					real n = 35
					real a = 45
					argb l = 1, 1.2, 1.15, 1
					argb s = 1, 0.1, 0.1, 0.25
				}
				node darken
				{
					real r = 16
					real n = 35
					real a = 60
					argb l = 1, 0.6, 0.6, 0.6
					argb s = 1, 0.05, 0.05, 0.15
				}
				node outdoors_alarm
				{
					real r = 20
					real n = 35
					real a = 45
					argb l = 1, 1, 0.5, 0.45
					argb s = 1, 0.2, 0, 0
				}
				node indoors_alarm
				{
					real r = 16
					real n = 35
					real a = 60
					argb l = 1, 0.9, 0.35, 0.3
					argb s = 1, 0.15, 0, 0
				}
			}
			node dusk
			{
				real duration = 30
				node outdoors
				{
					real r = 20
					real n = 80
					real a = 25
					argb l = 1, 1, 0.7, 0.55
					argb s = 1, 0.15, 0.1, 0.3
				}
				node indoors
				{
					real r = 16
					real n = 80
					real a = 60
					argb l = 1, 0.75, 0.7, 0.65
					argb s = 1, 0.05, 0.05, 0.15
				}
				node bloom
				{
					real r = 20
					real n = 80
					real a = 25
					argb l = 1, 1.15, 0.9, 0.75
					argb s = 1, 0.15, 0.1, 0.3
				}
				node darken
				{
					real r = 16
					real n = 80
					real a = 60
					argb l = 1, 0.55, 0.5, 0.5
					argb s = 1, 0.05, 0.05, 0.15
				}
				node outdoors_alarm
				{
					real r = 20
					real n = 80
					real a = 25
					argb l = 1, 1, 0.45, 0.4
					argb s = 1, 0.2, 0, 0
				}
				node indoors_alarm
				{
					real r = 16
					real n = 80
					real a = 60
					argb l = 1, 0.9, 0.3, 0.3
					argb s = 1, 0.15, 0, 0
				}
			}
		}
	}
	lightning
	{
		vec2 time = 5, 15
		string sound = "/game.sounds.weather.thunder"
		real sound_delay = 1
		real noise = 1
		node flash_white
		{
			real a = 70
			argb l = 1, 2, 2, 2.2
			argb s = 1, 0.2, 0.2, 0.3
		}
		node flash_blue
		{
			real a = 60
			argb l = 1, 1.6, 1.7, 2.2
			argb s = 1, 0.15, 0.15, 0.3
		}
		node flash_dim
		{
			real a = 80
			argb l = 1, 1.3, 1.3, 1.4
			argb s = 1, 0.1, 0.1, 0.2
		}
	}
	// The thunder that follows a flash (tools/psnd/make_sounds.sh).
	sounds
	{
		weather
		{
			sample thunder
			{
				string url = "file:sounds/thunder.psn"
				real volume = 1.0
			}
		}
	}
}

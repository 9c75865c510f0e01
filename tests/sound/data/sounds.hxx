// Sample and group nodes over the game's committed sounds, as the game's
// database lists them. Every sample sets its volume: one that does not is
// silent.
sounds
{
	sample click
	{
		string url = "file:sounds/ui_click.psn"
		real volume = 1.0
	}
	sample back
	{
		string url = "file:sounds/ui_back.psn"
		real volume = 1.0
	}
	sample tone
	{
		string url = "file:sounds/tone_1khz.psn"
		real volume = 1.0
	}
	sample fire
	{
		string url = "file:sounds/fire_loop.psn"
		bool loop = true
		real volume = 1.0
		real range = 10.0
	}
	sample alarm
	{
		string url = "file:sounds/alarm_loop.psn"
		bool loop = true
		real volume = 0.5
		real range = 20.0
		real cooldown = 1.0
	}
	sample pickup
	{
		string url = "file:sounds/pickup.psn"
		real volume = 0.8
		bool smooth = false
	}
	sample thud
	{
		string url = "file:sounds/impact.psn"
		real volume = 1.0
		real range = 10.0
	}
	sample gone
	{
		string url = "file:sounds/missing.psn"
		real volume = 1.0
	}

	// Groups: one child, two, three; a cooldown; a group of groups.
	single
	{
		sample only
		{
			string url = "file:sounds/impact.psn"
			real volume = 1.0
		}
	}
	pair
	{
		sample first
		{
			string url = "file:sounds/ui_click.psn"
			real volume = 1.0
		}
		sample second
		{
			string url = "file:sounds/ui_back.psn"
			real volume = 1.0
		}
	}
	hits
	{
		sample impact
		{
			string url = "file:sounds/impact.psn"
			real volume = 1.0
		}
		sample explosion
		{
			string url = "file:sounds/explosion.psn"
			real volume = 1.0
		}
		sample pickup
		{
			string url = "file:sounds/pickup.psn"
			real volume = 1.0
		}
	}
	rare
	{
		real cooldown = 0.5
		sample impact
		{
			string url = "file:sounds/impact.psn"
			real volume = 1.0
		}
		sample explosion
		{
			string url = "file:sounds/explosion.psn"
			real volume = 1.0
		}
	}
	nested
	{
		inner
		{
			sample click
			{
				string url = "file:sounds/ui_click.psn"
				real volume = 1.0
			}
		}
	}

	// The menu and level music: left and right halves of one piece.
	music
	{
		sample left
		{
			string url = "file:sounds/music_left.psn"
			bool loop = true
			real volume = 1.0
		}
		sample right
		{
			string url = "file:sounds/music_right.psn"
			bool loop = true
			real volume = 1.0
		}
	}
	// A second piece whose right half has no sound: it stays silent.
	music2
	{
		sample left
		{
			string url = "file:sounds/tone_1khz.psn"
			real volume = 1.0
		}
		sample right
		{
			string url = "file:sounds/missing.psn"
			real volume = 1.0
		}
	}
}

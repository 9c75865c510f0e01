// The missions' playlist: every floor's environment links "/music.pl_mission"
// as its "playlist", and each new floor plays the track after the one its
// "last_played" names. Two tracks over the music pair (a bass line and a
// pad, one looping bar each): the second plays the pair with its sides
// exchanged. Each track links its left and right sample.
music
{
	sample mission_bass
	{
		string url = "file:sounds/music_left.psn"
		real volume = 1.0
	}
	sample mission_pad
	{
		string url = "file:sounds/music_right.psn"
		real volume = 1.0
	}
	pl_mission
	{
		track_a
		{
			string music_l = "/music.mission_bass"
			string music_r = "/music.mission_pad"
		}
		track_b
		{
			string music_l = "/music.mission_pad"
			string music_r = "/music.mission_bass"
		}
	}
}

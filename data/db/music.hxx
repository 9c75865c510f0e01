// The music: the two pieces, each a left and a right half played as one
// pair, and the playlists. A playlist's children are its tracks, played in
// turn, one per entry of its state; each track names the halves it plays
// ("music_l", "music_r"), which the sound manager loads when it switches
// to them. The playlist keeps the track it played last in "last_played".
music
{
	pieces
	{
		sample piece1_left
		{
			string url = "file:sounds/music_left.psn"
			bool loop = true
			real volume = 1.0
		}
		sample piece1_right
		{
			string url = "file:sounds/music_right.psn"
			bool loop = true
			real volume = 1.0
		}
		sample piece2_left
		{
			string url = "file:sounds/music2_left.psn"
			bool loop = true
			real volume = 1.0
		}
		sample piece2_right
		{
			string url = "file:sounds/music2_right.psn"
			bool loop = true
			real volume = 1.0
		}
	}
	// The front end's, from the MENU state.
	pl_menu
	{
		track1
		{
			string music_l = "/music.pieces.piece1_left"
			string music_r = "/music.pieces.piece1_right"
		}
		track2
		{
			string music_l = "/music.pieces.piece2_left"
			string music_r = "/music.pieces.piece2_right"
		}
	}
}

// What the game plays and what it can play: the current game, the chapters
// and stages, the challenge flag and the popups the progress shows.
game
{
	// The current game. Not saved: it starts afresh at every launch.
	current
	{
		string stage = ""
		string stage_path = "data/missions/"
		string chapter = ""
		int floor = 0
		uint level_seed = 0
		string loadout = ""
		int difficulty = 0
		// Scratch of the run, emptied at every stage start.
		temp { }
	}
	// The chapters in chapter order ("chapter_1", "chapter_2", ...), each a
	// chapter_def: a shaft of "stage_count" floors, floor f generated from
	// the seed "base_level_seed" + f. A chapter opens once the one before it
	// has reached "required_rating" stars in all.
	chapters
	{
		chapter_def chapter_1
		{
			string display_name = "chapter.chapter_1"
			int difficulty = 0
			int stage_count = 3
			int base_level_seed = 1000
			int required_rating = 0
		}
		chapter_def chapter_2
		{
			string display_name = "chapter.chapter_2"
			int difficulty = 5
			int stage_count = 3
			int base_level_seed = 2000
			int required_rating = 3
		}
	}
	// The missions and home stages, each a sg_StageDef.
	stages { }
	ui
	{
		bool is_challenge = false
		// The popups of the progress and the purchases.
		cant_afford { }
		confirm_purchase { }
		complete_shaft1 { }
		complete_shaft2 { }
		complete_shaft3 { }
		intro_shaft2 { }
		intro_shaft3 { }
		max_rating_shaft { }
	}
}

// The floor being played: loading links its "world" to the mission it read
// ("/game.mission"), and the play state loads its world from there.
current_game { }

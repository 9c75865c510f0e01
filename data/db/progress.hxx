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
	// chapter_def.
	chapters { }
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

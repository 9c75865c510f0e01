// The floor-select tests' database: a profile template and three chapters
// of 20, 3 and 0 floors ("difficulty" 4, 19 and 29; the second opens at
// 3 stars), without models.
defaults
{
	sg_ProfileDef profile
	{
		sg_ProfileStats statistics { }
		chapter_stats
		{
			gr_ChapterStats chapter_1 { }
			gr_ChapterStats chapter_2 { }
			gr_ChapterStats chapter_3 { }
		}
		floor_stats { }
		inventory { }
	}
}

savegame
{
}

game
{
	ui
	{
		bool is_challenge = true
	}
	chapters
	{
		chapter_def chapter_1
		{
			string display_name = "ch_one"
			int difficulty = 4
			int stage_count = 20
		}
		chapter_def chapter_2
		{
			int difficulty = 19
			int stage_count = 3
			int required_rating = 3
		}
		chapter_def chapter_3
		{
			int difficulty = 29
			int stage_count = 0
		}
	}
}

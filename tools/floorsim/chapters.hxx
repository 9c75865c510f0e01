// Two chapters for floorsim's runs while the game's progress lists none:
// difficulty 0 over ten floors and difficulty 4 over five.
game
{
	chapters
	{
		chapter_def sim_easy
		{
			int stage_count = 10
		}
		chapter_def sim_hard
		{
			int difficulty = 4
			int stage_count = 5
		}
	}
}

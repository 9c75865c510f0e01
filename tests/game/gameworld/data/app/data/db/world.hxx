// The world tests' application database: the current game and two
// chapters, of difficulty 0 and 20 floors and of difficulty 4 and 5 floors.
game
{
	current
	{
		string chapter = "chapter_1"
		int floor = 0
	}
	chapters
	{
		chapter_def chapter_1
		{
			int stage_count = 20
		}
		chapter_def chapter_2
		{
			int difficulty = 4
			int stage_count = 5
		}
	}
}

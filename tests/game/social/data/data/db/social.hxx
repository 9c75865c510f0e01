// The social tests' database: three chapters with a plain node among them,
// a social tree left from an earlier run, and a profile whose best score a
// friend-list challenge sends.
defaults
{
	sg_ProfileDef profile
	{
		sg_ProfileStats statistics
		{
			int best_score = 4200
		}
	}
}

savegame
{
}

game
{
	chapters
	{
		chapter_def chapter_1
		{
			string android_leaderboard_id = "board.one"
		}
		notes
		{
		}
		chapter_def chapter_2
		{
			string android_leaderboard_id = "board.two"
		}
		chapter_def chapter_3
		{
			string android_leaderboard_id = "board.three"
		}
	}
	social
	{
		lb
		{
			chapter_1
			{
				uint local_rank = 9
				lb_score old_row
				{
					int64 score = 10
				}
			}
			chapter_2
			{
				lb_score kept_row
				{
				}
			}
		}
		friends
		{
			lb_friend old_friend
			{
			}
		}
		friends_lb
		{
		}
		challenges
		{
			lb_challenge old_challenge
			{
			}
		}
	}
}

// Each social kind as read without parameters.
bare
{
	lb_score row
	{
	}
	lb_challenge challenge
	{
	}
	lb_friend friend
	{
	}
}

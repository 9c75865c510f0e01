// The scoring tests' part: achievement groups named after the keys the
// manager checks (one nested, one that matches no key), a key that only
// reports reach, the actor definitions of the stage score tracker and the
// nodes the console commands read.
achievements
{
	gorrans_killed
	{
		k5
		{
			int requirement = 5
			uint points = 5
			string title = "Five"
		}
		k6
		{
			int requirement = 6
		}
		k100
		{
			int requirement = 100
			uint points = 20
			string title = "Exterminator"
			string desc = "Kill 100 Gorrans."
		}
		k250
		{
			int requirement = 250
		}
		k251
		{
			int requirement = 251
		}
	}
	more_gorrans_killed
	{
		deep
		{
			k200
			{
				int requirement = 200
			}
		}
	}
	best_score
	{
		s100
		{
			int requirement = 100
		}
	}
	vending
	{
		v0 { }
		v3
		{
			int requirement = 3
		}
		v4
		{
			int requirement = 4
		}
	}
}

game
{
	actor
	{
		X_A1
		{
			int score_value = 100
		}
		X_B_nest
		{
			int score_value = 40
		}
		X_nest
		{
			int score_value = 300
		}
		big { }
	}
}

platform
{
	url
	{
		string rategame = "http://rate.example/game"
	}
}

dev
{
	bool hide_hud = false
	bool cheat_stages = false
}

// The achievements: one group per statistic the achievements manager watches,
// named after its key; each definition is earned when the statistic reaches
// its "requirement". An id is the group name followed by the definition's
// ("gorrans_killed" and "k100": "gorrans_killedk100").
achievements
{
	// The Gorrans killed.
	gorrans_killed
	{
		k10
		{
			int requirement = 10
			uint points = 10
			string title = "Pest Control"
			string desc = "Kill 10 Gorrans."
		}
		k100
		{
			int requirement = 100
			uint points = 20
			string title = "Exterminator"
			string desc = "Kill 100 Gorrans."
		}
		k1000
		{
			int requirement = 1000
			uint points = 50
			string title = "Gorran Bane"
			string desc = "Kill 1000 Gorrans."
		}
	}
	// The best chapter score.
	best_score
	{
		s10000
		{
			int requirement = 10000
			uint points = 10
			string title = "Rising Salary"
			string desc = "Reach a chapter score of 10000."
		}
		s50000
		{
			int requirement = 50000
			uint points = 20
			string title = "Top Earner"
			string desc = "Reach a chapter score of 50000."
		}
		s100000
		{
			int requirement = 100000
			uint points = 50
			string title = "Employee of the Month"
			string desc = "Reach a chapter score of 100000."
		}
	}
	// Floors completed for the first time.
	mission_complete
	{
		m1
		{
			int requirement = 1
			uint points = 5
			string title = "First Shift"
			string desc = "Complete a floor."
		}
		m10
		{
			int requirement = 10
			uint points = 20
			string title = "Regular"
			string desc = "Complete 10 floors."
		}
		m30
		{
			int requirement = 30
			uint points = 50
			string title = "Veteran"
			string desc = "Complete 30 floors."
		}
	}
	// Shafts completed.
	shaft_complete
	{
		c1
		{
			int requirement = 1
			uint points = 20
			string title = "Shaft Cleared"
			string desc = "Complete the first shaft."
		}
		c2
		{
			int requirement = 2
			uint points = 30
			string title = "Deeper Down"
			string desc = "Complete two shafts."
		}
		c3
		{
			int requirement = 3
			uint points = 50
			string title = "Rock Bottom"
			string desc = "Complete all three shafts."
		}
	}
	// Objectives completed.
	objective_complete
	{
		o10
		{
			int requirement = 10
			uint points = 10
			string title = "Task Master"
			string desc = "Complete 10 objectives."
		}
		o50
		{
			int requirement = 50
			uint points = 30
			string title = "Overachiever"
			string desc = "Complete 50 objectives."
		}
	}
}

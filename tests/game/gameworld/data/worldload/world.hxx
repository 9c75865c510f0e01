// The world node of the load tests. The tests give "scene" and "backdrop"
// their objects; "lights" and the other containers are left to be made.
load_world
{
	environment
	{
		res scene
		{
		}
		real ambient_noise_level = 0.5
	}
	faction
	{
		Artemis
		{
			Ranger
			{
				bool aggro = true
			}
		}
		Bandit
		{
			Alien
			{
			}
		}
		Pirates
		{
			Bandit
			{
				bool aggro = true
			}
		}
	}
	script
	{
		mission
		{
			OnStart
			{
				f_set started
				{
					string a = "my_started"
					string b = "1"
				}
			}
		}
	}
}

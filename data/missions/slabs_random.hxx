// The mission of a generated floor, "slabs_random": the same floor as
// "slabs_empty" (the level generator lays it out and its slabs bring every
// locator, light, trigger and objective; the world node holds none) under
// the stage name the game starts random floors with. The environment's
// scene (tools/sgbuild) places nothing; it carries an empty static collision
// over the whole layout. The floor is finished by entering the exit lift
// once every objective is done; a floor without objectives shows the way
// out from the start.
game
{
	mission
	{
		environment
		{
			res scene
			{
				string url = "file:slabs_environment.sg"
			}
			// The sky around the eye (tools/sgbuild SkyDome.h).
			res backdrop
			{
				string url = "file:sky_dome.sg"
			}
			string lightning = "/game.lightning"
			string timeofday = "/game.timeofday"
			string playlist = "/music.pl_mission"
			real ambient_noise_level = 0.2
		}
		lights
		{
		}
		locators
		{
		}
		paths
		{
		}
		triggers
		{
		}
		effects
		{
		}
		script
		{
			objectives
			{
				reach_exit
				{
					string display = "objv_exit"
					bool hidden = true
				}
			}
			mission
			{
				OnStart
				{
					f_if no_objectives
					{
						string a = "all_objective"
						string op = "<="
						string b = "0"
						f_obj_new show_exit
						{
							string obj = "reach_exit"
						}
					}
				}
			}
			local_actor
			{
				OnEnter_trigger_exit
				{
					f_if objectives_done
					{
						string a = "all_objective"
						string op = "<="
						string b = "0"
						f_obj_complete leave
						{
							string obj = "reach_exit"
						}
					}
				}
			}
		}
		// The player's Artemis and the Rangers stand together against the
		// Bandits and the Aliens.
		faction
		{
			Artemis
			{
				Ranger
				{
				}
				Bandit
				{
					bool aggro = true
				}
				Alien
				{
					bool aggro = true
				}
			}
			Ranger
			{
				Artemis
				{
				}
				Alien
				{
					bool aggro = true
				}
			}
			Bandit
			{
				Artemis
				{
					bool aggro = true
				}
				Alien
				{
					bool aggro = true
				}
			}
			Alien
			{
				Artemis
				{
					bool aggro = true
				}
				Ranger
				{
					bool aggro = true
				}
				Bandit
				{
					bool aggro = true
				}
			}
		}
	}
}

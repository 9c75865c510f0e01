// The set-up tests' creature: the game's "boxman" puppet and nothing else
// set, so every size and figure takes its default; the tests change its
// keys or copy it under other names.
setup_tests
{
	node creature
	{
		string type = "game_char"
		res scene { string url = "/puppets.boxman_scene" }
		res anim_set { string url = "/puppets.boxman_anims" }
		string blend_tree = "/puppets.boxman"
		real walk_anim_vel = 1.5
		real run_anim_vel = 4
		real crouch_anim_vel = 0.8
		real movement_speed = 1
		real max_health = 2
		real max_shield = 0
	}
	node entries
	{
		sample plain
		{
			string url = "file:none.psn"
		}
		sample upper
		{
			string type = "FX"
			string url = "file:none.psn"
		}
		node effect
		{
			string type = "fx"
		}
	}
}

// An effect node whose step entries are a sample without a "type", a
// sample whose "type" is "FX", and an effect; two motion entries (an effect
// and a sample) and an idle sound.
game
{
	actor_fx
	{
		node setup_test
		{
			step
			{
				string dirt = "/setup_tests.entries.plain"
				string wood = "/setup_tests.entries.upper"
				string metal = "/setup_tests.entries.effect"
			}
			string idle = "/setup_tests.entries.effect"
			string submove = "/setup_tests.entries.plain"
			string idle_sound = "body_cover"
			string material = "metal"
		}
	}
}

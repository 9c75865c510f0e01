// The character tests' definition: the game's "boxman" puppet with the
// gaits of its clips, walking at 1.5 units a second, running at 4 and
// crouching at 0.8; its energy shell with the shield's two effects.
characters
{
	boxman
	{
		string type = "game_char"
		res scene { string url = "/puppets.boxman_scene" }
		res anim_set { string url = "/puppets.boxman_anims" }
		string blend_tree = "/puppets.boxman"
		real walk_anim_vel = 1.5
		real run_anim_vel = 4
		real crouch_anim_vel = 0.8
		real movement_speed = 1
		shield
		{
			res mesh { string url = "/puppets.shield_sphere" }
			string hitFX = "/fx.shield_hit"
			string goneFX = "/fx.shield_gone"
			string mesh_attach = "body"
		}
	}
}

fx
{
	shield_hit
	{
		CDBGameFX instance
		{
		}
	}
	shield_gone
	{
		CDBGameFX instance
		{
		}
	}
}

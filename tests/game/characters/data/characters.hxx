// The character tests' definition: the game's "boxman" puppet with the
// gaits of its clips, walking at 1.5 units a second, running at 4 and
// crouching at 0.8.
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
	}
}

// The stage-end page's end buttons ("/game.ui.frontend.level_end"), in the
// order they stand in the corner column: each child's "caption" is the text
// key of its label, "icon" the image drawn on it and "action" the console
// command line it runs. "i_challenge" is a button only while challenges are
// enabled. The rating screen's star is the scene "nuke" of
// "/game.ui.rating" (tools/sgbuild); its "anim_events" are kept with it.
// Each star plays "/game.fx.env.frontend_rating_get" when it fills (a burst
// of gold sparkles round a flash) and "frontend_rating_lost" when it is
// lost (a grey puff shedding dim embers) in its own particles, from the
// emitters "rating_sparkle", "rating_flash", "rating_puff" and
// "rating_ash" below. The key frames' durations are fixed, so a run plays
// the same way each time.
game
{
	ui
	{
		rating
		{
			res nuke
			{
				string url = "file:rating_star.sg"
			}
			anim_events
			{
			}
		}
		frontend
		{
			level_end
			{
				continue
				{
					string caption = "ui_continue"
					box icon { string box = "ICON_PLAY" }
					string action = "ingame_continue"
				}
				restart
				{
					string caption = "ui_restart_stage"
					box icon { string box = "ICON_RESTART" }
					string action = "restart_stage"
				}
				i_challenge
				{
					string caption = "ui_issue_challenge"
					box icon { string box = "ICON_CHALLENGE_FLOOR" }
					string action = "issue_challenge"
				}
			}
		}
	}
	fx
	{
		env
		{
			frontend_rating_get
			{
				gFX_key burst
				{
					string emit = "/particles.emitters.rating_sparkle"
					string emit2 = "/particles.emitters.rating_flash"
					vec2 duration = 0.6, 0.6
				}
				gFX_seq instance
				{
				}
			}
			frontend_rating_lost
			{
				gFX_key puff
				{
					string emit = "/particles.emitters.rating_puff"
					string emit2 = "/particles.emitters.rating_ash"
					vec2 duration = 0.8, 0.8
				}
				gFX_seq instance
				{
				}
			}
		}
	}
}

particles
{
	emitters
	{
		// Gold sparkles thrown out round a star that fills.
		emitter rating_sparkle
		{
			real emit_rate = 90
			real duration = 0.15
			real life_time = 0.6
			real width = 0.07
			real height = 0.07
			real drag = 0.94
			real fade_out_time = 0.35
			bool spherical = true
			vec3 min_yaw_pitch_radius = 0, -80, 0.2
			vec3 max_yaw_pitch_radius = 359, 80, 0.35
			vec3 min_yaw_pitch_speed = 0, 0, 0.6
			vec3 max_yaw_pitch_speed = 0, 0, 1.4
			real max_angle = 359
			argb color = 1, 1, 0.85, 0.35
			string material = "mat1"
			string box0 = "dot"
			string box1 = "spark"
		}
		// The short bright flash behind the sparkles.
		emitter rating_flash
		{
			real emit_rate = 40
			real duration = 0.05
			real life_time = 0.2
			real width = 0.6
			real height = 0.6
			real fade_out_time = 0.18
			real max_angle = 359
			argb color = 0.45, 1, 0.9, 0.5
			string material = "mat1"
			string box0 = "flash"
		}
		// A grey puff where a star is lost.
		emitter rating_puff
		{
			real emit_rate = 30
			real duration = 0.1
			real life_time = 0.8
			real width = 0.5
			real height = 0.5
			real base_width = 0.2
			real base_height = 0.2
			real scale_up_time = 0.5
			real fade_out_time = 0.5
			vec3 min_position = -0.15, -0.15, 0
			vec3 max_position = 0.15, 0.15, 0
			vec3 min_velocity = -0.2, -0.1, 0
			vec3 max_velocity = 0.2, 0.3, 0
			real max_angle = 359
			argb color = 0.6, 0.45, 0.47, 0.52
			string material = "mat0"
			string box0 = "smoke"
		}
		// Dim embers falling off a lost star.
		emitter rating_ash
		{
			real emit_rate = 40
			real duration = 0.15
			real life_time = 0.8
			real width = 0.05
			real height = 0.05
			real gravity = -1.5
			real fade_out_time = 0.4
			vec3 min_position = -0.3, -0.2, 0
			vec3 max_position = 0.3, 0.2, 0
			vec3 min_velocity = -0.3, 0, 0
			vec3 max_velocity = 0.3, 0.4, 0
			argb color = 1, 0.7, 0.45, 0.3
			string material = "mat1"
			string box0 = "ember"
		}
	}
}

// The floor-select screen's scene (tools/sgbuild, FloorSelect.h): the
// overview "main" with its camera and the "foreground" over it, and the
// light of the whole scene; each chapter names its shaft as its "model"
// (progress.hxx). The shafts' effect points take the emitters of
// "/game.ui.frontend.particles" by name: each child's "spawn" links an
// emitter of the particle plate, whose one-second life the screen re-arms
// every frame.
game
{
	ui
	{
		world
		{
			// The scene's light (the shafts' walls are lit): the direction
			// towards it, its colour and the colour of the faces turned away.
			vec3 light_direction = 0.35, 0.8, 0.5
			argb light_colour = 1, 1, 0.95, 0.88
			argb shadow_colour = 1, 0.32, 0.36, 0.42
			res main
			{
				string url = "file:ui_world_main.sg"
			}
			res foreground
			{
				string url = "file:ui_world_foreground.sg"
			}
		}
		// Tiled behind the scene at twice its size (tools/plates/ui_plate.py).
		background
		{
			tex img
			{
				string url = "file:ui/ui_background.png"
			}
		}
		frontend
		{
			particles
			{
				PFX_vent
				{
					string spawn = "/game.ui.frontend.effects.vent_steam"
				}
				PFX_spark
				{
					string spawn = "/game.ui.frontend.effects.spark_drip"
				}
			}
			effects
			{
				// Steam rising from the top of a shaft.
				emitter vent_steam
				{
					real duration = 1
					real emit_rate = 5
					real life_time = 2.5
					real width = 0.8
					real height = 0.8
					real base_width = 0.3
					real base_height = 0.3
					real gravity = 0.5
					real drag = 0.99
					real radius = 3
					real scale_up_time = 1.5
					real fade_in_time = 0.3
					real fade_out_time = 1.2
					vec3 min_position = -0.5, 0, -0.5
					vec3 max_position = 0.5, 0.1, 0.5
					vec3 min_velocity = -0.1, 0.4, -0.1
					vec3 max_velocity = 0.1, 0.8, 0.1
					argb color = 0.4, 0.8, 0.8, 0.85
					string material = "mat0"
					string box0 = "smoke"
				}
				// Sparks falling from a rail inside a shaft.
				emitter spark_drip
				{
					real duration = 1
					real emit_rate = 6
					real life_time = 1.2
					real width = 0.05
					real height = 0.05
					real gravity = -2
					real radius = 2
					real fade_out_time = 0.6
					vec3 min_position = -0.1, 0, -0.1
					vec3 max_position = 0.1, 0, 0.1
					vec3 min_velocity = -0.4, -0.2, -0.4
					vec3 max_velocity = 0.4, 0.3, 0.4
					string material = "mat1"
					string box0 = "ember"
				}
			}
		}
	}
}

// The particle system's data: the particle atlas (drawn and packed by
// tools/particles/particle_atlas.py), the particle materials the particle
// manager reads as "particles.materials.mat0", "mat1", ... and the emitters
// that effects, weapons and world events name.
particles
{
	// Loaded at start-up by its flag, before the materials that use it.
	plate atlas
	{
		bool load_particle_plates = true
		string url = "file:textures/particles.plate"
		string texture = "textures/particles.png"
	}

	materials
	{
		// Smoke and dust: blended by alpha.
		mat0
		{
			string plate_ref = "/particles.atlas"
		}
		// Fire, flashes and sparks: added to what is behind them.
		mat1
		{
			string plate_ref = "/particles.atlas"
			bool additive = true
		}
		// Dust lying on the floor takes the level's light map.
		mat2
		{
			string plate_ref = "/particles.atlas"
			bool lightmap = true
		}
	}

	emitters
	{
		// A short bright burst at a muzzle.
		emitter muzzle_flash
		{
			real emit_rate = 60
			real duration = 0.05
			real life_time = 0.08
			real width = 0.35
			real height = 0.35
			real fade_out_time = 0.06
			real max_angle = 359
			argb color = 1, 1, 0.9, 0.6
			string material = "mat1"
			string box0 = "flash"
		}
		// Sparks thrown off a hit, bouncing on the floor.
		emitter hit_sparks
		{
			real emit_rate = 120
			real duration = 0.1
			real life_time = 0.6
			real width = 0.04
			real height = 0.04
			real gravity = -9.8
			real drag = 0.98
			real bounciness = 0.4
			real fade_out_time = 0.3
			bool spherical = true
			vec3 min_yaw_pitch_radius = 0, 0, 0.01
			vec3 max_yaw_pitch_radius = 359, 80, 0.05
			vec3 min_yaw_pitch_speed = 0, 20, 2
			vec3 max_yaw_pitch_speed = 0, 70, 6
			bool spark = true
			bool bounce = true
			argb color = 1, 1, 0.8, 0.4
			string material = "mat1"
			string box0 = "spark"
		}
		// Smoke rising from a fire or a wreck while it can be seen.
		emitter smoke_plume
		{
			real emit_rate = 6
			real life_time = 3
			real width = 0.6
			real height = 0.6
			real base_width = 0.2
			real base_height = 0.2
			real gravity = 0.4
			real drag = 0.99
			real radius = 2
			real scale_up_time = 1.5
			real fade_in_time = 0.3
			real fade_out_time = 1.5
			vec3 min_position = -0.2, 0, -0.2
			vec3 max_position = 0.2, 0.1, 0.2
			vec3 min_velocity = -0.1, 0.3, -0.1
			vec3 max_velocity = 0.1, 0.6, 0.1
			real max_angle = 359
			real min_angle_velocity = -1
			real max_angle_velocity = 1
			argb color = 0.5, 0.35, 0.35, 0.35
			bool active_when_visible = true
			bool disable_when_culled = true
			string material = "mat0"
			string box0 = "smoke"
		}
		// Embers drifting up from a fire.
		emitter fire_embers
		{
			real emit_rate = 8
			real life_time = 1.5
			real width = 0.05
			real height = 0.05
			real gravity = 0.8
			real radius = 1
			real fade_out_time = 0.7
			vec3 min_position = -0.3, 0, -0.3
			vec3 max_position = 0.3, 0.2, 0.3
			vec3 min_velocity = -0.3, 0.2, -0.3
			vec3 max_velocity = 0.3, 0.8, 0.3
			bool active_when_visible = true
			string material = "mat1"
			string box0 = "ember"
			string box1 = "dot"
		}
		// Dust kicked up by a footstep or a landing, settling flat.
		emitter ground_dust
		{
			real emit_rate = 40
			real duration = 0.15
			real life_time = 1.2
			real width = 0.3
			real height = 0.3
			real drag = 0.9
			real scale_up_time = 0.4
			real fade_out_time = 0.8
			bool spherical = true
			vec3 min_yaw_pitch_radius = 0, 0, 0.1
			vec3 max_yaw_pitch_radius = 359, 0, 0.3
			vec3 min_yaw_pitch_speed = 0, 0, 0.5
			vec3 max_yaw_pitch_speed = 0, 10, 1.5
			real max_angle = 359
			bool align_up_world = true
			argb color = 0.6, 0.55, 0.5, 0.45
			string material = "mat2"
			string box0 = "smoke"
			string box1 = "dot"
		}
		// A glowing marker over a pickup, following it.
		emitter pickup_glow
		{
			real emit_rate = 4
			real life_time = 1
			real width = 0.25
			real height = 0.25
			real scale_up_time = 0.5
			real scale_down_time = 0.5
			vec3 local_offset = 0, 0.5, 0
			bool local = true
			bool active_when_visible = true
			argb color = 0.8, 0.4, 0.8, 1
			string material = "mat1"
			string box0 = "dot"
		}
	}
}

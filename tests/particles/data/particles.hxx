// Particle materials and emitters for the particle system's tests.
particles
{
	materials
	{
		mat0 { }
		mat1 { bool additive = true }
	}
}

// Tests look these up by name and rely on their numbers: steady's rate 10 times life 2 is the load
// of 20 that the throttling test expects. Fields left out keep the defaults of the emitter kind.
// Some entries are wrong on purpose: broken_list has an unknown tile between two known ones,
// unmatched names a material that is not defined above, and other is a plain node instead of an
// emitter.
emitters
{
	emitter plain { }
	emitter tinted { argb color = 0.5, 1, 0, 0 }
	emitter burst
	{
		real emit_rate = 10
		real duration = 2
		real life_time = 2
		real width = 2
		real base_width = 0.5
		real scale_up_time = 1
		real fade_out_time = 0.5
		bool local = true
		bool spark = true
		bool bounce = true
		real spin_warmup_start_scale = 3
		bool size_from_object = true
	}
	emitter fountain
	{
		bool spherical = true
		vec3 min_yaw_pitch_radius = 0, 0, 1
		vec3 max_yaw_pitch_radius = 0, 0, 1
		vec3 min_yaw_pitch_speed = 0, 90, 5
		vec3 max_yaw_pitch_speed = 0, 90, 5
		real life_time = 1
	}
	emitter shell
	{
		bool spherical = true
		vec3 min_yaw_pitch_radius = 0, 0, 0.25
		vec3 max_yaw_pitch_radius = 360, 90, 1
		real life_time = 1
	}
	emitter watcher
	{
		bool active_when_visible = true
		bool disable_when_culled = true
		real duration = 2
		real radius = 1
	}
	emitter steady
	{
		real emit_rate = 10
		real life_time = 2
		real width = 0.5
		real height = 0.5
		bool active_when_visible = true
		string material = "mat0"
		string box0 = "dot"
	}
	emitter broken_list
	{
		string material = "mat1"
		string box0 = "dot"
		string box1 = "nope"
		string box2 = "spark"
	}
	emitter unmatched
	{
		string material = "mat9"
		string box0 = "dot"
	}
	node other { real emit_rate = 10 }
}

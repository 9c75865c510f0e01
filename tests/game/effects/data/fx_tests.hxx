// The effect tests' content: an object an effect can spawn from its "emit"
// slot, and a sequence whose second key frame spawns it while the first
// one's sparks fly on.
fx_tests
{
	game_obj_def dummy
	{
		vec3 ext = 1, 1, 1
		real health = 10
	}
	spawner
	{
		gFX_key sparks
		{
			string emit = "/particles.emitters.hit_sparks"
			vec2 duration = 0.25, 0.25
		}
		gFX_key drop
		{
			string emit = "/fx_tests.dummy"
			real emit_Y = 0.5
			vec2 duration = 0.25, 0.25
		}
		gFX_seq instance
		{
		}
	}
}
fx_tests
{
	// A sturdy object for the blasts to hit.
	game_obj_def post
	{
		vec3 ext = 1, 1, 1
		real health = 100000
	}
}

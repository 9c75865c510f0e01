// Light definitions: a level light's "def" names one, and run-time lights
// (flashlights, shields, effects) copy its "instance" light. "default" is a
// steady light; "flicker" is the steps of a light that uses it ("usedef"),
// blinking between them and blending the first into the second.
game
{
	lights
	{
		node default
		{
			glight instance
			{
				real radius = 5
				argb color = 1, 1, 1, 1
			}
		}
		node flicker
		{
			glight bright
			{
				real radius = 5
				argb color = 1, 1, 0.9, 0.7
				vec2 duration = 0.2, 0.6
				bool lerp = true
			}
			glight dim
			{
				real radius = 4
				argb color = 1, 0.3, 0.25, 0.2
				vec2 duration = 0.05, 0.15
			}
		}
	}
}

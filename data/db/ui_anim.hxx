// The interface's sprite animations, "/game.ui.anim": animation definitions
// ("ui_anim") beside the groups that play them. Every other child of
// "/game.ui.anim" is a group, and each of its "ui_animref" children names one
// animation. Sprites draw tiles of the front end's plate "/game.ui.atlas"
// (the packed "ui/ui.plate" of frontend.bar). Raw units: scale and alpha in
// percent, rotation in degrees, position in reference-screen units.
game
{
	ui
	{
		// Loaded at start-up with the other plates ("load_plates").
		plate atlas
		{
			bool load_plates = true
			string url = "file:ui/ui.plate"
			string texture = "ui/ui.png"
		}
		anim
		{
			// A corner that swells and settles while it fades in.
			ui_anim pulse
			{
				string box = "frame_corner"
				int fps = 30
				anim_channel grow
				{
					string channel = "scale"
					keyframe k0
					{
						int frame = 0
						vec3 value = 100, 100, 100
					}
					keyframe k1
					{
						int frame = 15
						vec3 value = 300, 300, 100
					}
					keyframe k2
					{
						int frame = 30
						vec3 value = 200, 200, 100
					}
				}
				anim_channel fade
				{
					string channel = "alpha"
					keyframe k0
					{
						int frame = 0
						vec3 value = 0, 0, 0
					}
					keyframe k1
					{
						int frame = 10
						vec3 value = 100, 100, 100
					}
				}
			}
			// A tinted square that turns once and drifts right, added to
			// what is behind it.
			ui_anim spin
			{
				string box = "frame_centre"
				int fps = 30
				string blend = "add"
				argb color = 1, 1, 0.8, 0.3
				anim_channel size
				{
					string channel = "scale"
					keyframe k0
					{
						int frame = 30
						vec3 value = 400, 400, 100
					}
				}
				anim_channel turn
				{
					string channel = "rotation"
					keyframe k0
					{
						int frame = 0
						vec3 value = 0, 0, 0
					}
					keyframe k1
					{
						int frame = 30
						vec3 value = 360, 0, 0
					}
				}
				anim_channel drift
				{
					string channel = "pos"
					keyframe k0
					{
						int frame = 30
						vec3 value = 40, 0, 0
					}
				}
			}
			// The one group: both sprites at one point.
			hud
			{
				ui_animref pulse
				{
					string link = "/game.ui.anim.pulse"
				}
				ui_animref spin
				{
					string link = "/game.ui.anim.spin"
				}
			}
		}
	}
}

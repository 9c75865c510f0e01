// The plates of the shared tile map: every "plate" child of "/game.plates"
// adds its tiles to the map that the 2D drawers and the engine's plate
// registry share. The four glyph-font faces take their glyphs from here (the
// font definitions of "/game.fonts" find them by name); the particle atlas
// is the particle system's own plate ("/particles.atlas"). Start-up loads
// every node flagged "load_plates" before it looks up the UI's images.
game
{
	plates
	{
		bool load_plates = true
		plate debug_font_34
		{
			string url = "file:fonts/debug_font_34.plate"
			string texture = "fonts/debug_font_34.png"
		}
		plate aldrich_small_40
		{
			string url = "file:fonts/aldrich_small_40.plate"
			string texture = "fonts/aldrich_small_40.png"
		}
		plate aldrich_48_93
		{
			string url = "file:fonts/aldrich_48_93.plate"
			string texture = "fonts/aldrich_48_93.png"
		}
		plate arial_russia_47
		{
			string url = "file:fonts/arial_russia_47.plate"
			string texture = "fonts/arial_russia_47.png"
		}
	}
}

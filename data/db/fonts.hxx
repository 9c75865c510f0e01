// The game's fonts: every child of "/game.fonts" defines one font of the
// global font set, in order (the order gives the font indices). "Fontdef"
// names the generated face (debug_font 34 px, aldrich_small 36, aldrich_48
// 83, arial_RUSSIA 42); the rest adjusts it. Latin fonts take the glyphs they
// lack (Cyrillic, kana, CJK, Hangul) from an arial_RUSSIA font.
game
{
	fonts
	{
		Debug_font
		{
			string Fontdef = "debug_font"
			bool DebugFont = true
			int DropshadowOffsetX = 1
			int DropshadowOffsetY = 1
		}
		Debug_small
		{
			string Fontdef = "debug_font"
			real Scaling = 0.75
			int DropshadowOffsetX = 1
			int DropshadowOffsetY = 1
		}
		Body
		{
			string Fontdef = "aldrich_small"
			int Spacing = 1
			string fallback = "arial_RUSSIA"
		}
		Body_small
		{
			string Fontdef = "aldrich_small"
			real ScaleTo = 28
			string fallback = "arial_small"
		}
		// Font 4: the loading spinner's caption.
		Body_caps
		{
			string Fontdef = "aldrich_small"
			bool Uppercase = true
			int Spacing = 2
			string fallback = "arial_RUSSIA"
		}
		Body_smallcaps
		{
			string Fontdef = "aldrich_small"
			bool Smallcaps = true
			real SmallcapsScale = 0.8
			string fallback = "arial_RUSSIA"
		}
		// Font 6: the words of the screens (statistics labels, popup titles,
		// prompts, option captions); proportional, so that a word keeps its
		// letters together.
		Caption
		{
			string Fontdef = "aldrich_small"
			int Spacing = 1
			string fallback = "arial_RUSSIA"
		}
		Title
		{
			string Fontdef = "aldrich_48"
			int WrapSpaceChange = -8
			string fallback = "arial_RUSSIA"
		}
		Title_medium
		{
			string Fontdef = "aldrich_48"
			real ScaleTo = 60
			real SpacingChange = 1.5
			string fallback = "arial_RUSSIA"
		}
		Title_small
		{
			string Fontdef = "aldrich_48"
			real Scaling = 0.5
			string fallback = "arial_small"
		}
		Title_caps
		{
			string Fontdef = "aldrich_48"
			bool Uppercase = true
			int DropshadowOffsetX = 4
			int DropshadowOffsetY = 4
			real ChangeOffsetY = -2
			string fallback = "arial_RUSSIA"
		}
		// Font 11: the large words and numbers of the full-screen pages (the
		// loading band, the map, the stage-end score).
		Title_large
		{
			string Fontdef = "aldrich_48"
			real ScaleTo = 72
			string fallback = "arial_RUSSIA"
		}
		// Font 12: headings over a page (the loading screen's chapter, the
		// options title, the stage-end banner).
		Title_banner
		{
			string Fontdef = "aldrich_48"
			bool Uppercase = true
			real ScaleTo = 56
			int Spacing = 2
			int DropshadowOffsetX = 3
			int DropshadowOffsetY = 3
			string fallback = "arial_RUSSIA"
		}
		// The faces the others fall back on for the glyphs they lack; after
		// every font a screen selects by index.
		arial_RUSSIA
		{
			string Fontdef = "arial_RUSSIA"
			bool is_fallback = true
		}
		arial_small
		{
			string Fontdef = "arial_RUSSIA"
			real ScaleTo = 28
			bool is_fallback = true
		}
		// The popups' texts ("font" of a ui_Popup, "font_30" unless it
		// names another).
		font_30
		{
			string Fontdef = "aldrich_small"
			real ScaleTo = 30
			string fallback = "arial_small"
		}
		// Counters whose digits do not shift as they change: every glyph in
		// the cell of the widest ("W"), so it suits digits, not words.
		Numbers
		{
			string Fontdef = "aldrich_small"
			int FixedWidth = 0
			int MaxDigitWidthChange = 2
		}
	}
}

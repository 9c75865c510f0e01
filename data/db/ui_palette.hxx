// The interface's palette: every named colour the screens draw with, as
// alpha, red, green, blue. A dark-blue interface with white text, green and
// blue bars and red warnings.
game
{
	ui
	{
		argb RGB_LIGHT = 1, 0.85, 0.92, 1
		argb RGB_NORMAL = 1, 0.55, 0.7, 0.9
		argb RGB_DARK = 1, 0.1, 0.16, 0.3
		argb RGB_SATURATED = 1, 0.2, 0.6, 1
		argb RGB_DESATURATED = 1, 0.45, 0.5, 0.58
		argb RGB_POPUPBUTTON_DESATURATED = 1, 0.3, 0.38, 0.5
		argb RGB_DARK_SATURATED = 1, 0.05, 0.2, 0.45
		argb RGB_HEAVYDARK = 0.85, 0.02, 0.04, 0.1
		argb RGB_GRENADE_ARC = 0.8, 1, 0.85, 0.3
		argb RGB_GRENADE_BOUNCE = 0.9, 1, 0.5, 0.2
		argb RGB_PLAYER = 1, 0.3, 0.8, 1
		argb RGB_FRIENDLY = 1, 0.35, 0.9, 0.4
		argb RGB_UNFRIENDLY = 1, 1, 0.6, 0.2
		argb RGB_ENEMY = 1, 0.95, 0.2, 0.15
		argb RGB_HEALTH = 1, 0.3, 0.85, 0.35
		argb RGB_SHIELD = 1, 0.25, 0.6, 1
		argb DEV_BUTTON = 0.8, 0.2, 0.25, 0.35
		argb DEV_BUTTON_SEL = 0.9, 0.35, 0.5, 0.7
		argb RGB_DARKBTN = 1, 0.08, 0.14, 0.26
		argb RGB_MEDIUMBTN = 1, 0.16, 0.26, 0.42
		argb RGB_DARKBTN_INACTIVE = 0.7, 0.08, 0.1, 0.16
		argb RGB_BOXBLUE = 1, 0.18, 0.42, 0.75
		argb RGB_DARKGRAY = 1, 0.22, 0.24, 0.28
		argb HEADER_GRADIENT_A = 1, 0.1, 0.22, 0.45
		argb HEADER_GRADIENT_B = 1, 0.03, 0.07, 0.18
		argb RGB_BOXGREEN = 1, 0.2, 0.7, 0.35
		argb RGB_BOXGREENFILL = 0.6, 0.08, 0.35, 0.15
		argb RGB_DARKGREEN = 1, 0.05, 0.3, 0.12
		argb RGB_YELLOWCREAM = 1, 1, 0.95, 0.7
		argb RGB_BOXBLUEDARK = 1, 0.06, 0.16, 0.35
		argb RGB_BOXBLUEFILL = 0.6, 0.08, 0.2, 0.45
		argb RGB_BLUETEXT = 1, 0.45, 0.7, 1
		argb RGB_BLUETEXTLIGHT = 1, 0.7, 0.85, 1
		argb RGB_GREENTEXTLIGHT = 1, 0.65, 1, 0.7
		argb RGB_GREENDULL = 1, 0.3, 0.5, 0.35
		argb RGB_TURQUISEDARK = 1, 0.05, 0.4, 0.45
		argb RGB_TURQUISE = 1, 0.2, 0.85, 0.85
		argb RGB_GREEN = 1, 0.2, 0.85, 0.3
		argb RGB_RED = 1, 0.95, 0.18, 0.15
		argb RGB_YELLOW = 1, 1, 0.85, 0.15
		argb RGB_GRAY = 1, 0.5, 0.52, 0.55
		argb RGB_DARKRED = 1, 0.5, 0.05, 0.05
		argb RGB_WHITE = 1, 1, 1, 1
		argb RGB_BRIGHTBLUE = 1, 0.3, 0.65, 1
		argb RGB_BLACK = 1, 0, 0, 0
		argb RGB_BLACKBROWN = 1, 0.12, 0.08, 0.05
		argb RGB_NEARBLACK = 1, 0.04, 0.04, 0.06
		argb RGB_BLACKBLUE = 1, 0.02, 0.04, 0.1
		argb RGB_DEEPBLUE = 1, 0.03, 0.1, 0.3
		argb RGB_LIGHTGREEN = 1, 0.45, 0.95, 0.45
		argb RGB_STEELGRAY = 1, 0.4, 0.46, 0.55
		argb RGB_DARKBLUE = 1, 0.04, 0.1, 0.22
		argb RGB_DARKERBLUE = 1, 0.02, 0.05, 0.13
		argb RGB_BROWN = 1, 0.45, 0.3, 0.15
		argb RGB_MEDIUMGRAY = 1, 0.38, 0.4, 0.44
		argb RGB_REDBAR = 1, 0.85, 0.12, 0.1
		argb RGB_LBTINT = 1, 0.75, 0.85, 1
		argb RGB_SHIELDTINT = 1, 0.55, 0.8, 1
		argb RGB_SPLASHBLUE = 1, 0.15, 0.5, 0.95
		argb RGB_SPLASHRED = 1, 0.9, 0.2, 0.2
		argb RGB_SPLASHGOLD = 1, 1, 0.75, 0.2
		argb RGB_COMBOREADY = 1, 0.4, 1, 0.5
		argb RGB_COMBOSELECTED = 1, 1, 0.9, 0.3
		argb RGB_COMBOCOOLDOWN = 0.7, 0.35, 0.4, 0.5
		argb RGB_COIN = 1, 1, 0.8, 0.25
		argb RGB_PLAYERBLUE = 1, 0.25, 0.55, 1
		argb RGB_CREAM = 1, 1, 0.96, 0.85
		argb RGB_DULLBLUE = 1, 0.25, 0.32, 0.45
		argb RGB_MEDIUMPURPLE = 1, 0.55, 0.4, 0.8
		argb RGB_LIGHTBLUE = 1, 0.6, 0.8, 1
	}
}

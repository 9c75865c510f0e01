// Every statement form of the database text, for the golden export.
#import "kinds.hxx"
#import "KINDS.HXX"	// tracked: read once

game
{
	int lives = 3
	uint flags = 0x10
	int64 big = -9000000000
	uint64 huge = 18446744073709551615
	real speed = 2.5
	float ratio = 50%
	bool on = true
	string title = "Say \"hi\"\tnow"
	stringw wide = "w"
	vec3 pos = 1, 2, 3
	vec2 size (4, 5)
	rect box = 0 0 10 20
	rgb tint = 0.5 0.25 1
	argb shade = 0.5, 1, 0, 0
	byte_rgb paint = 255, 128, 0
	byte_argb ghost = 128 255 255 255
	int tagged = 4 $(editor)
	"first"
	"second"
	set lives += 2; set speed -= 0.5
	/* a comment that
	   spans lines */
	# note game_seen
}

#import "/game|level.qvb"	// compiled, merged into /game
#import "world.qvb"	// compiled, merged into the root

node_lesser /game.limits { int cap = 9 }
set /game.limits.cap -= 1

weapons
{
	weapon_def pistol = 10, 2.5
	weapon_def rifle = 30
	weapon_def pistol += 1
	node plain = 5
}

<weapons.pistol> pistol_copy = 20
armory
{
	</weapons.rifle>
	set rifle.damage = 31
	rifle { int ammo = 12 }
}

@ifdef game.on
	shown
	@ifndef game.on
		hidden
		@ifdef game.on
			hidden_too
		@endif
	@endif
	shown_after
@endif
@ifndef game.on
	never
@endif
//@ text data is dropped in database text //@

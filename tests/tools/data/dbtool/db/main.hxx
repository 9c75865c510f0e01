// The fixture database: every value kind the compiled form keeps, nested
// nodes of the database's own kinds, imports and conditional sections.
#import "parts/levels.inl"

game
{
	int lives = 3
	uint flags = 0xF0
	int64 big = -9000000000
	uint64 huge = 18446744073709551615
	real speed = 2.5
	float ratio = 25%
	bool on = true
	string title = "Say \"hi\"\tnow"
	string folder = "c:\data\db"
	stringw wide = "w"
	vec3 pos = 1, 2, -3.5
	vec2 size (4, 0.25)
	rect box = 0 0 10 20
	argb shade = 0.5, 1, 0, 0.75
	set lives += 2

	node_lesser limits { int cap = 9 }
	node_greater queue { }
}

@ifdef game.on
	shown { }
@endif
@ifndef game.on
	hidden { }
@endif

// The game's own data; its content arrives with the game's kinds.
game
{
}

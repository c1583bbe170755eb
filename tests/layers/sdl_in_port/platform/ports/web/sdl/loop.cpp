// The back end's part of the port: SDL belongs here.
#include <SDL.h>

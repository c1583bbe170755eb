// Draws on the page: SDL-free, so no SDL here.
#include <SDL.h>

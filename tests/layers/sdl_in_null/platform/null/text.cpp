// The null back end drawing its text with SDL after all: refused.
#include <SDL_ttf.h>

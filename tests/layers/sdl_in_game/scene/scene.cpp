// A scene drawing with SDL itself instead of the platform API: the check must refuse it.
#include <SDL2/SDL.h>

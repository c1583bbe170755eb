// The core calling the SDL back end directly instead of through the contract: refused.
#include "platform/sdl/window.h"

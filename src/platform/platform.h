#pragma once
// Everything the game may ask of the platform: these headers, beside this one, are the whole API.
// The folders below hold the core, the back end and the rest (README.md there says which is which).
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/handle.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/portable_math.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/trace.h"

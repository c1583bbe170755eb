#pragma once
// Everything the game may ask of the platform.
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/handle.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/trace.h"

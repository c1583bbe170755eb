#pragma once
// The screenshot functions the back end calls are in core/backend.h ("A back end may call"). This
// header only keeps sdl/system.cpp's include working until that file includes backend.h alone.
#include "platform/core/backend.h"

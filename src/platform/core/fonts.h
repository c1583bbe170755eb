#pragma once
// The font handles (core/fonts.cpp), for ReleaseHandle.
#include "platform/handle.h"

namespace platform::detail {

// 0 when `font` named a font and is released now, -1 otherwise.
int ReleaseFontHandle(Handle font);

}  // namespace platform::detail

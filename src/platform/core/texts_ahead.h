#pragma once
// Texts made ahead, and where a drawn text's picture comes from: the cache of rendered texts, the
// job making it ahead (taken over here, or waited for if the background has started it), or
// rendered at the draw. The picture is the same whichever way it came. MakeTextAhead (font.h) queues.
#include <cstdint>
#include <string>

#include "platform/core/font_cache.h"
#include "platform/core/font_chain.h"

namespace platform::detail {

// `text`'s picture as `font` draws it in `colour`. False when nothing renders. Game thread.
bool TextPictureFor(Font& font, std::uint32_t colour, const std::string& text, TextPicture* out);
// Forgets every rendered text and every text queued to be made ahead (a job already running
// still finishes and fills the cache).
void ForgetTextPictures();

}  // namespace platform::detail

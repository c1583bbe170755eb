#include "platform/core/font_cache.h"

#include <utility>

namespace platform::detail {

std::string TextCache::Key(const std::string& font, std::uint32_t colour, const std::string& text) {
    // The font's name cannot hold a NUL; the colour has a fixed width after it.
    std::string key = font;
    key.push_back('\0');
    key.append(sizeof colour, '\0');
    std::memcpy(key.data() + font.size() + 1, &colour, sizeof colour);
    return key + text;
}

const TextPicture* TextCache::Find(const std::string& font, std::uint32_t colour, const std::string& text) {
    return entries_.Find(Key(font, colour, text));
}

bool TextCache::Contains(const std::string& font, std::uint32_t colour, const std::string& text) const {
    return entries_.Contains(Key(font, colour, text));
}

const TextPicture* TextCache::Insert(const std::string& font, std::uint32_t colour, const std::string& text,
                                     TextPicture picture) {
    const std::size_t bytes = picture.picture ? picture.picture->Bytes() : 0;
    const TextPicture& entry = entries_.Insert(Key(font, colour, text), std::move(picture), bytes);
    // The newest picture always stays, even when it alone is over the byte budget.
    entries_.Evict(
        [this] {
            return entries_.Count() > 1 && (entries_.Count() > maxEntries_ || entries_.Bytes() > maxBytes_);
        },
        [](const TextPicture&) { return true; });
    return &entry;
}

void TextCache::Clear() {
    entries_.Clear();
}

}  // namespace platform::detail

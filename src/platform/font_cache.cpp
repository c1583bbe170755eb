/*
 * Keeps rendered text under font, colour and text together, within two limits, entries and bytes.
 * Insert adds the picture first and evicts afterwards. Find and Insert return pointers into the
 * cache, good until that entry is removed.
 */
#include "platform/font_cache.h"

#include <utility>

namespace platform::detail {

std::string TextCache::Key(Handle font, std::uint32_t colour, const std::string& text) {
    // The two numbers come first at a fixed width, so the text cannot run into them and different
    // triples give different keys.
    std::string key(sizeof font + sizeof colour, '\0');
    std::memcpy(key.data(), &font, sizeof font);
    std::memcpy(key.data() + sizeof font, &colour, sizeof colour);
    return key + text;
}

const TextPicture* TextCache::Find(Handle font, std::uint32_t colour, const std::string& text) {
    const Entry* found = entries_.Find(Key(font, colour, text));
    return found ? &found->picture : nullptr;
}

const TextPicture* TextCache::Insert(Handle font, std::uint32_t colour, const std::string& text,
                                     TextPicture picture) {
    // A null picture counts as zero bytes, so it weighs on the entry limit alone.
    const std::size_t bytes = picture.picture ? picture.picture->Bytes() : 0;
    const Entry& entry = entries_.Insert(Key(font, colour, text), Entry{font, std::move(picture)}, bytes);
    // The newest picture always stays, even when it alone is over the byte budget.
    entries_.Evict(
        [this] {
            return entries_.Count() > 1 && (entries_.Count() > maxEntries_ || entries_.Bytes() > maxBytes_);
        },
        [](const Entry&) { return true; });
    return &entry.picture;
}

void TextCache::ForgetFont(Handle font) {
    entries_.EraseIf([font](const Entry& entry) { return entry.font == font; });
}

void TextCache::Clear() {
    entries_.Clear();
}

}  // namespace platform::detail

#include "platform/font_cache.h"

#include <utility>

namespace platform::detail {

std::string TextCache::Key(Handle font, std::uint32_t colour, const std::string& text) {
    std::string key(sizeof font + sizeof colour, '\0');
    std::memcpy(key.data(), &font, sizeof font);
    std::memcpy(key.data() + sizeof font, &colour, sizeof colour);
    return key + text;
}

const TextPicture* TextCache::Find(Handle font, std::uint32_t colour, const std::string& text) {
    auto found = index_.find(Key(font, colour, text));
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->picture;
}

const TextPicture* TextCache::Insert(Handle font, std::uint32_t colour, const std::string& text,
                                     TextPicture picture) {
    std::string key = Key(font, colour, text);
    auto old = index_.find(key);
    if (old != index_.end()) Erase(old->second);
    const std::size_t bytes = picture.picture ? picture.picture->Bytes() : 0;
    entries_.push_front(Entry{key, font, std::move(picture), bytes});
    index_.emplace(std::move(key), entries_.begin());
    bytes_ += bytes;
    // The newest picture always stays, even when it alone is over the byte budget.
    while (entries_.size() > 1 && (entries_.size() > maxEntries_ || bytes_ > maxBytes_)) {
        Erase(std::prev(entries_.end()));
    }
    return &entries_.front().picture;
}

void TextCache::Erase(std::list<Entry>::iterator it) {
    bytes_ -= it->bytes;
    index_.erase(it->key);
    entries_.erase(it);
}

void TextCache::ForgetFont(Handle font) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        if (it->font == font) Erase(it);
        it = next;
    }
}

void TextCache::Clear() {
    while (!entries_.empty()) Erase(entries_.begin());
}

}  // namespace platform::detail

#pragma once
// Rendered text pictures, kept so that text drawn every frame is rendered once. Least recently
// used pictures go first when the cache is full.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/handle.h"
#include "platform/lru_cache.h"
#include "platform/raster/picture.h"

namespace platform::detail {

struct TextPicture {
    std::shared_ptr<const raster::Picture> picture;
    int offset = 0;  // the picture starts this many pixels up and left of the text (outline)
};

class TextCache {
  public:
    TextCache(std::size_t maxEntries, std::size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

    // nullptr when absent. A hit becomes the most recently used picture.
    const TextPicture* Find(Handle font, std::uint32_t colour, const std::string& text);
    const TextPicture* Insert(Handle font, std::uint32_t colour, const std::string& text,
                              TextPicture picture);
    void ForgetFont(Handle font);
    void Clear();
    std::size_t Count() const { return entries_.Count(); }

  private:
    struct Entry {
        Handle font;
        TextPicture picture;
    };
    static std::string Key(Handle font, std::uint32_t colour, const std::string& text);

    std::size_t maxEntries_;
    std::size_t maxBytes_;
    LruCache<std::string, Entry> entries_;
};

}  // namespace platform::detail

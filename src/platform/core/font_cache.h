#pragma once
// Rendered text pictures, kept so that text drawn every frame is rendered once. Least recently
// used pictures go first when the cache is full.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/lru_cache.h"
#include "platform/raster/picture.h"

namespace platform::detail {

struct TextPicture {
    std::shared_ptr<const raster::Picture> picture;
    int offset = 0;  // the picture starts this many pixels up and left of the text (outline)
};

class TextCache {
  public:
    TextCache(std::size_t maxEntries, std::size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

    // `font` names how the font was made: fonts made alike share their pictures.
    // nullptr when absent. A hit becomes the most recently used picture.
    const TextPicture* Find(const std::string& font, std::uint32_t colour, const std::string& text);
    bool Contains(const std::string& font, std::uint32_t colour, const std::string& text) const;
    const TextPicture* Insert(const std::string& font, std::uint32_t colour, const std::string& text,
                              TextPicture picture);
    void Clear();
    std::size_t Count() const { return entries_.Count(); }

    // The one string a picture is known by.
    static std::string Key(const std::string& font, std::uint32_t colour, const std::string& text);

  private:
    std::size_t maxEntries_;
    std::size_t maxBytes_;
    LruCache<std::string, TextPicture> entries_;
};

}  // namespace platform::detail

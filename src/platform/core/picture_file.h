#pragma once
// Picture files (PNG, BMP, ...) decoded into memory pictures. PNG files are decoded in the
// background: their size is known at once from the header, their pixels when first drawn (waiting
// for the decoding then if it is not done yet). Decoded pictures are kept, within a budget, so a
// file loaded again later - the next game, the next visit to the title - is not decoded again.
// Reading ahead and forgetting are in backend.h (ReadPicturesAhead, ForgetPictures): the back end
// calls them.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/picture_header.h"
#include "platform/raster/picture.h"

namespace platform::detail {

class PictureFile {
  public:
    virtual ~PictureFile() = default;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The decoded picture, or nullptr when the file's contents turned out unreadable.
    virtual const raster::Picture* Get() = 0;

  protected:
    int width_ = 0;
    int height_ = 0;
};

// nullptr when the file is missing or not a picture. The same path gives the same picture while
// it is kept (core/picture_store.cpp).
std::shared_ptr<PictureFile> OpenPictureFile(const std::string& path);

// Decodes a whole picture file now: ARGB pixels, or an empty picture when the file is damaged or
// its header asks for more than the game decodes (picture_header.h; warned about once). Any thread
// (core/picture_decode.cpp).
raster::Picture DecodePictureFile(const std::string& path);

// The header of the picture file at path and the file's length; nothing when it cannot be read.
std::optional<PictureHeader> ReadHeaderOfFile(const std::string& path, long long* fileBytes);

// Says on stderr that the picture `name` is drawn as nothing, and why: once per file and reason,
// however often the game loads it. Any thread.
void WarnPictureOnce(const std::string& name, const char* why);

}  // namespace platform::detail

#pragma once
// Picture files (PNG, BMP, ...) decoded into memory pictures.
#include <memory>
#include <string>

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

// nullptr when the file is missing or not a picture.
std::shared_ptr<PictureFile> OpenPictureFile(const std::string& path);

// Decodes a whole picture file now: ARGB pixels, or an empty picture on failure.
raster::Picture DecodePictureFile(const std::string& path);

}  // namespace platform::detail

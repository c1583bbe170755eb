#pragma once
// Picture files (PNG, BMP, ...) decoded into memory pictures. PNG files are decoded in the
// background: their size is known at once from the header, their pixels when first drawn (waiting
// for the decoding then if it is not done yet). Decoded pictures are kept, within a budget, so a
// file loaded again later - the next game, the next visit to the title - is not decoded again.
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

// nullptr when the file is missing or not a picture. The same path gives the same picture while
// it is kept.
std::shared_ptr<PictureFile> OpenPictureFile(const std::string& path);

// Starts decoding, in the background, the PNG files of every "pic" folder among the data
// directories, so that scenes find their pictures ready.
void PrefetchPictures();

// Forgets every kept picture (shutdown).
void ForgetPictures();

// Decodes a whole picture file now: ARGB pixels, or an empty picture when the file is damaged or
// its header asks for more than the game decodes (picture_header.h; warned about once).
raster::Picture DecodePictureFile(const std::string& path);

}  // namespace platform::detail

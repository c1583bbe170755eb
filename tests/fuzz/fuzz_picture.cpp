// Picture files on arbitrary bytes, as the game reads them: the header check, then the decode.
// A decoded picture must be the size its header declared and within the game's bounds.
#include <cstdint>
#include <cstdlib>

#include "fuzz_util.h"
#include "platform/core/picture_header.h"
#include "platform/core/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::TempPath(".png");
    if (!fuzz::WriteFile(path, data, size)) return 0;
    const platform::raster::Picture picture = platform::detail::DecodePictureFile(path);
    if (picture.Width() == 0) return 0;
    const auto header = platform::detail::ReadPictureHeader(data, size);
    if (!header || header->width != picture.Width() || header->height != picture.Height() ||
        platform::detail::PictureRefusal(*header, static_cast<long long>(size)) != nullptr) {
        std::abort();  // decoded what the header check should have refused, or at another size
    }
    const std::size_t last = static_cast<std::size_t>(picture.Width()) * picture.Height() - 1;
    volatile std::uint32_t sink = picture.Pixels()[0] + picture.Pixels()[last];
    (void)sink;
    return 0;
}

/*
 * Builds small GIF files from frame descriptions held in memory. WriteGif writes a screen
 * descriptor with one eight-colour map taken from Argb, then for each Frame an optional control
 * block, an image descriptor and the pixel rows. The first failing write among these stops further
 * output, yet the map is still freed and the file closed.
 */
#pragma once
// Tiny GIF files written by the tests with giflib's encoder.
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace giftest {

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // width * height palette indices, row by row
    int delay = 10;                     // 1/100 s; -1 writes no control block at all
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlace = false;
};

inline Frame Solid(int w, int h, std::uint8_t index, int delay) {
    Frame f;
    f.width = w;
    f.height = h;
    f.indices.assign(static_cast<std::size_t>(w) * h, index);
    f.delay = delay;
    return f;
}

// The palette: 0 black, 1 red, 2 green, 3 blue, 4 white, the rest grey.
inline std::uint32_t Argb(int index) {
    static const std::uint32_t colours[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return index < 5 ? colours[index] : 0xFF808080;
}

inline bool WriteGif(const std::string& path, int width, int height, const std::vector<Frame>& frames) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    GifColorType colours[8];
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t c = Argb(i);
        // Each cast keeps the low byte, so the alpha falls away: red, 0xFFFF0000, becomes 255, 0,
        // 0.
        colours[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)};
    }
    ColorMapObject* map = GifMakeMapObject(8, colours);
    // The version goes out with the screen descriptor, so GIF89, which the control blocks belong
    // to, has to be chosen before it.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    for (const Frame& f : frames) {
        if (!ok) break;
        if (f.delay >= 0) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = f.disposal;
            gcb.UserInputFlag = false;
            gcb.DelayTime = f.delay;
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr) == GIF_OK;
        if (!ok) break;
        // Interlaced frames are written in the four-pass row order.
        std::vector<int> rows;
        if (f.interlace) {
            for (int start : {0, 4, 2, 1}) {
                // For height 8 the passes yield 0, 4, 2, 6, 1, 3, 5, 7; giflib stores lines as
                // they come, so the order is made here.
                const int step = start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2;
                for (int r = start; r < f.height; r += step) rows.push_back(r);
            }
        } else {
            for (int r = 0; r < f.height; ++r) rows.push_back(r);
        }
        for (int r : rows) {
            // EGifPutLine wants a writable buffer, so each row is copied out of the const frame;
            // indices must hold at least width * height entries.
            std::vector<GifPixelType> line(f.indices.begin() + r * f.width, f.indices.begin() + (r + 1) * f.width);
            ok = ok && EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // The close comes first in the condition so that it runs even after a failed write.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

}  // namespace giftest

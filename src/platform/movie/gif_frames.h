#pragma once
// A GIF read one frame at a time (its records by giflib, its pixels by GifLines) and composed into two
// pictures: the one on show and the next one. Decoding the next frame writes only the next picture (so it may
// run on another thread while the one on show is read); Swap() then puts it on show. Free of SDL.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GifFileType;
struct ColorMapObject;

namespace platform::movie {

class GifLines;

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

class GifFrames {
  public:
    struct Decoded {
        bool ok = false;        // false at the end of the file or on damage: nothing new to show
        int delay = 0;          // how long the new picture shows, in 1/100 s
        PictureRect changed{};  // where the new picture may differ from the one on show
    };

    GifFrames();
    GifFrames(const GifFrames&) = delete;
    GifFrames& operator=(const GifFrames&) = delete;
    ~GifFrames();

    // Reads the screen description; false when missing, unreadable or absurdly large.
    bool Open(const std::string& path);
    // Why the file was last found unreadable (Open false, or a frame that answered not ok short of
    // the file's end): "cut short or damaged at picture 3", ...; nullptr at the file's own end.
    const char* Trouble() const { return trouble_.empty() ? nullptr : trouble_.c_str(); }
    const std::string& Path() const { return path_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The next frame composed over the picture on show, into the next picture. A frame damaged part
    // way leaves the picture on show as it was, and the file closed. `cancel` stops a long frame early
    // (as damage).
    Decoded Next(const std::atomic<bool>& cancel);
    // The same a few rows at a time, for a game thread that has only short gaps between frames to
    // give: each call reads at most `rows` more rows of the frame (starting it when none is under
    // way) and answers what Next would have once the frame is done. Next may finish a frame begun
    // here.
    std::optional<Decoded> Step(int rows, const std::atomic<bool>& cancel);
    // About how many pixels the frame under way (or the next) still has to read.
    long long PixelsLeft() const;
    // Restart, the same way.
    std::optional<Decoded> StepRestart(int rows, const std::atomic<bool>& cancel);
    // The file read again from its start and its first frame composed on a clear picture, as the
    // next picture. Fails (the file closed) when the file is gone or has another size now.
    Decoded Restart(const std::atomic<bool>& cancel);
    // The next picture goes on show; `decoded` is what Next or Restart answered for it (ok).
    void Swap(const Decoded& decoded);
    // Frees the picture that is not on show (a movie read ahead and set aside holds only the one it
    // shows); the next Next or Restart makes it again, on whichever thread runs them.
    void DropSpare();

    const std::uint32_t* Shown() const { return shown_.data(); }

  private:
    // Reads records up to the next image and makes next_ ready for its rows; an answer when there
    // is no image to read (the end, damage).
    std::optional<Decoded> StartImage();
    std::optional<Decoded> ReadRows(int rows, const std::atomic<bool>& cancel);
    Decoded Fail(const char* trouble = "cut short or damaged");
    void EnsureSpare();
    void CatchUp(const PictureRect& covered);
    PictureRect ApplyDisposal();
    void SaveArea(const PictureRect& area);
    void BuildPalette(const ColorMapObject* map);
    void Close();

    std::string path_;
    std::string trouble_;
    int picture_ = 0;  // pictures read whole since the file was opened
    GifFileType* gif_ = nullptr;
    std::unique_ptr<GifLines> lines_;  // the image being read
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> shown_;
    std::vector<std::uint32_t> next_;
    // Where next_ does not yet hold the picture on show (it holds the one before, or a damaged frame).
    PictureRect stale_{};
    std::vector<std::uint32_t> saved_;  // what a "restore previous" frame covers
    std::vector<std::uint8_t> line_;
    std::uint32_t palette_[256] = {};
    int pendingDisposal_ = 0;
    PictureRect disposalArea_{};

    // The frame whose rows are being read, between Step calls.
    struct Reading {
        bool active = false;
        int left = 0, top = 0, width = 0, height = 0;
        bool interlaced = false;
        int transparent = 0;
        int disposal = 0;
        int delay = 0;
        PictureRect clip{};
        PictureRect disposed{};
        int row = 0;  // rows read so far
    };
    Reading reading_{};
    bool restarting_ = false;  // a Restart under way: its first frame is being read
};

}  // namespace platform::movie

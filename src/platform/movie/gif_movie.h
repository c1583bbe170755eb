#pragma once
// A GIF movie decoded one frame at a time (never all frames in memory). Free of SDL.
// Movie time advances only through Tick(), once per presented game frame (1/60 s), and only while
// playing; the GIF's own frame delays decide when the picture changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::movie {

class GifFrames;

// A movie file read up to its first picture: the costly part of opening a movie, which can so be
// done ahead (on another thread) and the movie opened from it later at almost no cost.
class GifStart {
  public:
    // nullptr when the file is missing or not a readable GIF (when opening it would fail), and then
    // why in `trouble` when given ("a screen of 65535 x 65535 pixels, ...").
    static std::unique_ptr<GifStart> Read(const std::string& path, std::string* trouble = nullptr);
    ~GifStart();

    // For the movie made from it: the file, positioned after its first picture, which is on show.
    std::unique_ptr<GifFrames> TakeFrames();
    int FirstDelay() const { return firstDelay_; }

  private:
    GifStart();
    std::unique_ptr<GifFrames> frames_;
    int firstDelay_ = 0;
};

// When a movie's pictures would change, read without decoding one (a run of only what the rules
// read): the screen's size and how long each frame shows, in 1/100 s, as the movie would show them
// (a frame with no delay shows 1/10 s). Up to the first record that does not read; a frame whose
// compressed pixels are damaged is not noticed, as it would be when decoded.
struct GifTiming {
    int width = 0;
    int height = 0;
    std::vector<int> delays;
};
// nullptr when GifMovie::Open(path) would answer nullptr: missing, not a GIF, no first frame.
std::shared_ptr<const GifTiming> ReadGifTiming(const std::string& path);

class GifMovie {
  public:
    enum class Decoding {
        Ahead,         // the next picture is decoded on a worker thread while the current one shows
        OnGameThread,  // each picture is decoded inside Tick() (the browser build always does this)
    };

    // nullptr when the file is missing or not a readable GIF. A movie found damaged part way through
    // stops at its last whole picture, as at its end, and says so on stderr once for its file.
    static std::unique_ptr<GifMovie> Open(const std::string& path, Decoding decoding = Decoding::Ahead);
    // The same from a file read ahead: exactly the movie Open(path) would have made then.
    static std::unique_ptr<GifMovie> Open(std::unique_ptr<GifStart> start,
                                          Decoding decoding = Decoding::Ahead);
    // A movie that plays, pauses, ends and starts over at the very frames the movie of the same file
    // would, with no picture at all (Pixels() is nullptr).
    static std::unique_ptr<GifMovie> OpenTimed(std::shared_ptr<const GifTiming> timing);
    virtual ~GifMovie() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Start, or resume where paused. A movie that has reached its end starts over.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // 1 playing, 0 not playing (paused, ended, never started).
    virtual int Status() const = 0;
    // One presented frame of movie time (1/60 s) if playing.
    virtual void Tick() = 0;

    // The current picture: Width()*Height() pixels, 0xAARRGGBB, transparent GIF pixels have alpha 0.
    // Before the first Play this is the first frame.
    virtual const std::uint32_t* Pixels() const = 0;
    // Changes whenever Pixels() changes, so the renderer uploads only new pictures.
    virtual std::uint64_t PictureVersion() const = 0;
};

}  // namespace platform::movie

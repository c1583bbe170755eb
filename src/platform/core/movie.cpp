// Movie control of images loaded from GIF files.
#include "platform/movie.h"

#include "platform/core/core_parts.h"
#include "platform/core/image_table.h"

namespace platform {
namespace {
// nullptr for a still image as well as for no image. Because it goes through UsedImage, even a
// status query may open a pending movie and wait for its file.
detail::Image* MovieImage(Handle handle) {
    detail::Image* image = detail::UsedImage(handle);
    return image != nullptr && image->movie ? image : nullptr;
}
}  // namespace

int PlayMovie(Handle handle) {
    detail::Image* image = MovieImage(handle);
    if (image == nullptr) return -1;
    // The temporary event ends with this statement, so it is written before playback changes.
    trace::Event("movie").Str("file", image->sheet->file).Str("action", "play");
    image->movie->Play();
    return 0;
}

int PauseMovie(Handle handle) {
    detail::Image* image = MovieImage(handle);
    if (image == nullptr) return -1;
    trace::Event("movie").Str("file", image->sheet->file).Str("action", "pause");
    image->movie->Pause();
    return 0;
}

// Unlike play and pause, this leaves no trace event.
int MovieStatus(Handle handle) {
    const detail::Image* image = MovieImage(handle);
    return image == nullptr ? -1 : image->movie->Status();
}

}  // namespace platform

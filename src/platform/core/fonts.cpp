// The font API (font.h): font handles, fonts opened ahead, formatted text drawn from its picture.
#include "platform/core/fonts.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/core_parts.h"
#include "platform/core/font_chain.h"
#include "platform/core/font_probe.h"
#include "platform/core/handle_table.h"
#include "platform/core/kept_faces.h"
#include "platform/core/texts_ahead.h"
#include "platform/font.h"
#include "platform/jobs/background_jobs.h"

namespace platform {
namespace {

using detail::Font;

// Built on the first call, so it does not depend on the order in which other files' statics are
// set up.
HandleTable<Font>& Fonts() {
    static HandleTable<Font> table(HandleKind::Font);
    return table;
}

// `x`, `y` is the corner of the text itself, without its outline. Nothing is drawn if no picture
// can be had for the text.
void DrawText(Font& font, int x, int y, Colour colour, const std::string& text) {
    raster::Canvas* canvas = detail::GetCanvas();
    if (canvas == nullptr || text.empty() || detail::RulesOnly()) return;
    detail::TextPicture picture;
    if (!detail::TextPictureFor(font, colour, text, &picture)) return;
    const raster::Picture& p = *picture.picture;
    // An outlined picture with offset 1, asked for at (100, 50), is placed at (99, 49), so its
    // letters start where those of a plain font would.
    canvas->Blit(p.View(), {0, 0, p.Width(), p.Height()}, x - picture.offset, y - picture.offset,
                 detail::CurrentAlpha(), true);
}

}  // namespace

// The first face is opened before a handle is given out: on failure the unique_ptr drops the font
// and the table is left untouched.
Handle CreateFont(const char* face, int size, int thickness, int type) {
    if (size <= 0 || !detail::StartTextLibrary()) return kInvalidHandle;
    std::unique_ptr<Font> font = detail::MakeFont(FontSpec{face, size, thickness, type});
    if (font == nullptr || !detail::OpenFirstFace(*font)) return kInvalidHandle;
    return Fonts().Add(std::move(font));
}

void MakeFontAhead(const FontSpec& spec) {
    if (spec.size <= 0 || !detail::StartTextLibrary() || detail::RulesOnly()) return;
    // The job runs after this call has returned, when the caller's face name may be gone, so it
    // takes its own copy of the spec.
    detail::RunInBackground(std::make_shared<detail::BackgroundJob>(
        [owned = detail::OwnedFontSpec(spec)] {
            // Opened and let go at once: the faces stay kept for the font made like it.
            if (std::unique_ptr<Font> font = detail::MakeFont(owned.Get())) detail::OpenFirstFace(*font);
        },
        "opening a font ahead"));
}

void DrawFormattedText(int x, int y, Colour colour, Handle fontHandle, const char* format, ...) {
    Font* font = Fonts().Get(fontHandle);
    if (font == nullptr || format == nullptr) return;
    char small[512];
    std::va_list args;
    std::va_list again;  // for a text longer than `small`
    va_start(args, format);
    // The first vsnprintf uses `args` up, so a second pass needs this copy, taken before it.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    // vsnprintf returns the full length without the ending zero: 511 characters still fit in
    // `small`, 512 do not.
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else if (length >= 0) {
        // One more for the ending zero that vsnprintf writes, cut off again below: 600 characters
        // are formatted into 601.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    if (length < 0) return;
    // Traced before drawing, so the text is recorded even when DrawText draws nothing, as under
    // RulesOnly.
    if (trace::OpEnabled("draw_text")) trace::Event("draw_text").Str("text", text).Int("x", x).Int("y", y);
    DrawText(*font, x, y, colour, text);
}

// The order matters: a destroyed font leaves its faces open among the kept ones, so those are
// closed last.
void ReleaseAllFonts() {
    detail::ForgetTextPictures();
    Fonts().Clear();
    detail::CloseKeptFaces();
}

namespace detail {

// The text pictures stay cached, as they are known by how the font was made and not by its handle.
int ReleaseFontHandle(Handle font) {
    if (Fonts().Get(font) == nullptr) return -1;
    Fonts().Remove(font);
    return 0;
}

// `out` is written only on success. Asking may open fallback faces, just as drawing would.
bool ProbeText(Handle fontHandle, const char* text, TextFace* out) {
    Font* font = Fonts().Get(fontHandle);
    if (font == nullptr || text == nullptr) return false;
    int missing = 0;
    ChainFace* face = FaceForText(*font, text, &missing);
    if (face == nullptr) return false;
    out->path = face->file.path;
    out->missingGlyphs = missing;
    TextSize(face->fill, text, &out->width, &out->height);
    return true;
}

}  // namespace detail
}  // namespace platform

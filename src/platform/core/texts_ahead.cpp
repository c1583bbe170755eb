#include "platform/core/texts_ahead.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/font_probe.h"
#include "platform/jobs/background_jobs.h"

namespace platform {
namespace {

using detail::BackgroundJob;
using detail::TextCache;
using detail::TextPicture;

// Texts are rendered on the game thread and, made ahead, in the background: this lock is held
// over the cache and the texts being made ahead (never while rendering).
std::mutex& TextsMutex() {
    static std::mutex mutex;
    return mutex;
}
TextCache& Cache() {
    static TextCache cache(detail::kTextCacheEntries, 16u << 20);
    return cache;
}
// Texts queued to be made ahead and not yet in the cache, by their cache key.
std::unordered_map<std::string, std::shared_ptr<BackgroundJob>>& TextsAhead() {
    static std::unordered_map<std::string, std::shared_ptr<BackgroundJob>> ahead;
    return ahead;
}

}  // namespace

void MakeTextAhead(const FontSpec& spec, Colour colour, const char* text) {
    if (text == nullptr || *text == '\0' || spec.size <= 0 || !detail::StartTextLibrary()) return;
    if (detail::RulesOnly()) return;  // no text is drawn
    const std::string identity = detail::FontIdentity(spec);
    const std::string key = TextCache::Key(identity, colour, text);
    std::lock_guard lock(TextsMutex());
    if (Cache().Contains(identity, colour, text) || TextsAhead().count(key) != 0) return;
    auto job = std::make_shared<BackgroundJob>(
        [owned = detail::OwnedFontSpec(spec), colour, text = std::string(text), key] {
            // A font of the job's own: a face belongs to one thread at a time.
            std::unique_ptr<detail::Font> font = detail::MakeFont(owned.Get());
            TextPicture made;
            const bool rendered = font != nullptr && detail::RenderTextPicture(*font, text, colour, &made);
            std::lock_guard lock(TextsMutex());
            if (rendered) Cache().Insert(font->identity, colour, text, std::move(made));
            TextsAhead().erase(key);
        },
        "rendering a text ahead");
    TextsAhead().emplace(key, job);
    detail::RunInBackground(job);
}

namespace detail {

bool TextPictureFor(Font& font, std::uint32_t colour, const std::string& text, TextPicture* out) {
    std::shared_ptr<BackgroundJob> ahead;
    {
        std::lock_guard lock(TextsMutex());
        if (const TextPicture* cached = Cache().Find(font.identity, colour, text)) {
            *out = *cached;
            return true;
        }
        const auto queued = TextsAhead().find(TextCache::Key(font.identity, colour, text));
        if (queued != TextsAhead().end()) ahead = queued->second;
    }
    if (ahead != nullptr) {
        ahead->Finish();  // here, now, unless the background has started it
        std::lock_guard lock(TextsMutex());
        if (const TextPicture* cached = Cache().Find(font.identity, colour, text)) {
            *out = *cached;
            return true;
        }
    }
    if (!RenderTextPicture(font, text, colour, out)) return false;
    std::lock_guard lock(TextsMutex());
    Cache().Insert(font.identity, colour, text, *out);
    return true;
}

void ForgetTextPictures() {
    std::lock_guard lock(TextsMutex());
    Cache().Clear();
    TextsAhead().clear();
}

std::size_t CachedTextCount() {
    std::lock_guard lock(TextsMutex());
    return Cache().Count();
}

}  // namespace detail
}  // namespace platform

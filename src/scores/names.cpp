/*
 * Turns raw text into a display form and a comparison key, or a reason for refusal. Bytes are
 * checked for size and UTF-8 before ICU sees them, then the text is normalized, trimmed, measured
 * and filtered. The key is derived last, from text that has passed.
 */
#include "scores/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace scores {

std::optional<Name> CheckName(std::string_view raw, std::string* error) {
    // Counts bytes, before any decoding; it also keeps the casts to int32_t below in range.
    if (raw.size() > 400) {
        *error = "the name is longer than 20 characters";
        return std::nullopt;
    }
    // Valid UTF-8 first: ICU would quietly replace what is not.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(raw.size());) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(raw.data()), i, static_cast<std::int32_t>(raw.size()),
                c);
        if (c < 0) {
            *error = "the name is not valid UTF-8";
            return std::nullopt;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        *error = "cannot check names (ICU)";
        return std::nullopt;
    }
    icu::UnicodeString text = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(raw.data(), static_cast<std::int32_t>(raw.size()))),
        status);
    text.trim();
    if (U_FAILURE(status) || text.isEmpty()) {
        *error = "the name is empty";
        return std::nullopt;
    }
    // Counts code points after NFC, so a letter and accent that compose count once, and a
    // character outside the BMP is not counted as two.
    if (text.countChar32() > 20) {
        *error = "the name is longer than 20 characters";
        return std::nullopt;
    }
    for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        // A letter may carry its combining marks (the NFC form of some scripts keeps them apart).
        const bool ok = u_isalpha(c) || u_isdigit(c) || c == ' ' || c == '-' || c == '_' ||
                        (u_charType(c) == U_NON_SPACING_MARK || u_charType(c) == U_COMBINING_SPACING_MARK);
        if (!ok) {
            *error = "a name holds only letters, digits, spaces, '-' and '_'";
            return std::nullopt;
        }
    }
    Name name;
    text.toUTF8String(name.shown);
    icu::UnicodeString folded = text;
    folded.foldCase();
    // Folding can leave text that is no longer NFC, so it is normalized again before keys are
    // compared. "Straße" and "STRASSE" both give the key "strasse".
    folded = nfc->normalize(folded, status);
    folded.toUTF8String(name.key);
    return name;
}

}  // namespace scores

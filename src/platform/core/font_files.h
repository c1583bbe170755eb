#pragma once
// Which font files stand for the face names the game asks for. No SDL here.
#include <string>
#include <vector>

#include "platform/core/port.h"

namespace platform::detail {

// (FontFile, and FindFontFamily, which looks one family up, are each port's: core/port.h.)

// The families tried for a face name, best first. The game's Windows face names map to the
// Debian fonts closest in look and pitch; any other name is tried as it stands, then the
// default chain. nullptr or "" is the default face.
std::vector<std::string> FaceFamilies(const char* face);

// The installed files for FaceFamilies(face), in the same order, without repeats, each the
// bold face where `bold` is asked and the family has one. Families not installed are skipped.
// Safe on any thread: the answers are kept, each name looked up once.
std::vector<FontFile> ResolveFace(const char* face, bool bold);

// Looks up, in the background, every face name this game knows (its Windows names and the default
// face, plain and bold): with fontconfig the first lookups take milliseconds, too long for the frame
// in which a scene makes its fonts. Once a run; later calls do nothing.
void ReadFaceNamesAhead();

// Why the game can show no text, naming the fonts looked for; "" when the default face has a font.
// Looks the default face up (said on stderr when nothing is found, as ResolveFace does).
std::string NoFontNotice();

}  // namespace platform::detail

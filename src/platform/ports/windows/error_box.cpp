// A windowed Windows program's stderr goes nowhere, so a failed start, and a start without any of
// the game's pictures or of any font, are also shown in a box.
#include <windows.h>

#include <string>

#include "platform/core/port.h"

namespace platform::detail {
namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring(utf8.begin(), utf8.end());
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

}  // namespace

void ShowStartFailure(const std::string& message) {
    const std::wstring text = Wide("Pelmark! could not start.\n\n" + message);
    MessageBoxW(nullptr, text.c_str(), L"Pelmark!", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void ShowMissingData(const std::string& pictures, const std::string& fonts) {
    // Before the window opens; the game goes on once the player has read it. The fonts are looked
    // for in the release's fonts/ folder (core/shipped_fonts.h).
    std::string text;
    if (!pictures.empty()) text = "Pelmark! will run without its pictures: " + pictures;
    if (!fonts.empty()) {
        text += (text.empty() ? "Pelmark! will run without its fonts: " : "\n\nNor its fonts: ") + fonts +
                ".\n\nThe fonts/ folder of the release belongs beside pelmark.exe.";
    }
    const std::wstring wide = Wide(text);
    MessageBoxW(nullptr, wide.c_str(), L"Pelmark!", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace platform::detail

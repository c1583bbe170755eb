// The input-script parser on arbitrary text, and the scripted input it yields played forward.
#include <climits>
#include <cstdint>
#include <string_view>

#include "platform/harness/input_script.h"

// Parses the bytes as an input script and, if that succeeds, reads the scripted input's state at
// chosen frames.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::detail::ScriptParse parse = platform::detail::ParseInputScript(text);
    if (!parse.ok) return 0;
    int last = 0;
    // Found before the move below, which hands the commands over.
    for (const auto& c : parse.commands) last = c.frame > last ? c.frame : last;
    platform::detail::ScriptedInput input(std::move(parse.commands));
    volatile int sink = 0;
    // INT_MAX + 1 would overflow, so a script already ending there keeps last.
    for (int frame : {0, 1, last / 2, last, last == INT_MAX ? last : last + 1, INT_MAX}) {
        input.AdvanceTo(frame);
        sink = sink + input.MouseButtons() + input.X() + input.Y() + input.PadCount();
        for (int k = -1; k <= 256; k += 37) sink = sink + input.KeyDown(k);
        // Pad numbers start below 0 and run past kMaxScriptedPads, so lookups must cope with both
        // sides.
        for (int pad = -1; pad <= platform::detail::kMaxScriptedPads + 1; ++pad) {
            sink = sink + input.PadButtonDown(pad, 0) + input.PadButtonDown(pad, 31) + input.PadButtonDown(pad, 32);
        }
    }
    (void)sink;
    return 0;
}

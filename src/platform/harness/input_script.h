#pragma once
// Scripted input for headless runs: a text file, one command a line, '#' starts a comment.
//   F mouse X Y       pointer at (X, Y) game pixels from pass F on (any int, also off-screen)
//   F press NAME      NAME down from pass F on
//   F release NAME    NAME up from pass F on
//   F pads N          N joypads connected from pass F on
// NAME: left, right, middle, x1, x2, escape, enter, kp_enter, s, up, down, space, key:N (0..255),
// pad:P:B (pad 1.., button 0..31). Frames ascend; a state holds until changed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct ScriptCommand {
    enum class Kind { Mouse, Press, Release, Pads };
    enum class Target { Key, MouseButton, PadButton };
    int frame = 0;
    Kind kind = Kind::Mouse;
    int x = 0, y = 0;  // Mouse
    int count = 0;     // Pads
    Target target = Target::Key;
    int code = 0;  // key code, mouse button bit, or pad button 0..31
    int pad = 0;   // pad 1.. for PadButton
    int line = 0;  // source line, 1-based
};

struct ScriptParse {
    bool ok = true;
    std::vector<ScriptCommand> commands;
    int errorLine = 0;  // 1-based line of the first bad line
    std::string error;  // what is wrong with it
};

// Pure function of the text: no files, no globals.
ScriptParse ParseInputScript(std::string_view text);

inline constexpr int kMaxScriptedPads = 16;

// The input state a script describes, advanced pass by pass.
class ScriptedInput {
  public:
    ScriptedInput() = default;
    explicit ScriptedInput(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

    // Applies every command for passes up to and including `frame`.
    void AdvanceTo(int frame);

    bool KeyDown(int code) const { return code >= 0 && code < 256 && keys_[code]; }
    int MouseButtons() const { return mouseButtons_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    // The game moved the pointer: holds until the script sets it again.
    void SetPointer(int x, int y) {
        x_ = x;
        y_ = y;
    }
    int PadCount() const { return padCount_; }
    bool PadButtonDown(int pad, int button) const;

  private:
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    bool keys_[256] = {};
    int mouseButtons_ = 0;
    int x_ = 0, y_ = 0;
    int padCount_ = 0;
    std::uint32_t padButtons_[kMaxScriptedPads] = {};
};

}  // namespace platform::detail

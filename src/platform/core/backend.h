#pragma once
// The contract between the portable core (platform/core/) and a back end (platform/sdl/ is the one
// there is). A back end defines every function under "A back end provides" and, besides the public
// API headers in platform/, calls nothing of the core but what is under "A back end may call".
// Someone writing another back end (SDL3, say) reads this file and nothing else of the core;
// platform/sdl/ is the worked example, platform/null/ (no library at all, for the unit tests) the
// smallest.
//
// Only the core, a back end (platform/sdl/, platform/null/) and the ports (platform/ports/) include
// this header; what a port provides is in platform/core/port.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/picture_header.h"
#include "platform/handle.h"
#include "platform/raster/canvas.h"

namespace platform::detail {

// ===================================== A back end provides =====================================

// ---- start, shutdown and the loop (sdl/system.cpp; per system: a port's sdl/ folder) ----
// The core runs the start and shutdown orders and the loop (core/system.cpp): a back end starts and
// stops its library and tells the core what happened in the window.
// Starts the library: video and events, offscreen and drawn in software when headless; for the real
// game also joypads, refusing a driver that shows nothing unless it was asked for by name. "" on
// success, else why not ("no display available (...)"); the core then calls StopBackend.
std::string StartBackend(bool headless);
// Stops the library, after CloseWindow; also after a StartBackend that failed.
void StopBackend();
// Hands on every event waiting: to the core what the window went through (WindowClosed,
// WindowFocused, WindowResized, FullscreenToggled), and every event to the input part.
void PollEvents();
// The game stands still while another window has the focus: gives the system a moment (about 1 ms;
// the browser's page needs longer to learn of the focus) before the events are looked at again.
void WaitWhileInactive();
// Run by each background worker thread as it ends: frees what the library keeps per thread.
void BackgroundThreadEnding();
// Directory of the running executable with a trailing '/', or "" when unknown.
const std::string& ExecutableDir();

// ---- the window (sdl/window.cpp, sdl/pacing.cpp) ----
// The game's own screen: the back buffer's size unless the game asks for another before Start.
inline constexpr int kGameWidth = 480;
inline constexpr int kGameHeight = 640;
// What the window opens with: the game's choices and the player's remembered settings.
inline constexpr int kWindowSlotStep = 32;
struct WindowSettings {
    std::string caption = "Pelmark!";
    int screenW = kGameWidth;  // the back buffer
    int screenH = kGameHeight;
    int windowW = kGameWidth;  // the window, when windowed
    int windowH = kGameHeight;
    bool windowed = true;  // else fullscreen on the desktop
    int slot = 0;          // other game windows open already: this one opens that many steps off the centre
};
// Opens the window, centred (moved kWindowSlotStep px right and down for each `slot`) and resizable, at least
// a quarter of the back buffer each way. Headless, that is all, and the window stays hidden. The real game
// also gets what shows the back buffer in the window, scaled; the window is shown and the pacing chosen
// (UseVsync). "" on success, else what failed; the core then calls CloseWindow.
std::string OpenWindow(const WindowSettings& settings, bool headless);
// Closes whatever OpenWindow opened; nothing when no window is open.
void CloseWindow();
// The real game's finished frame into the window, scaled to fit with black bars around it, between
// PaceBeforePresent and PaceAfterPresent. A presenter that copies only what changed since it last
// showed a frame (raster::Canvas::ChangedSinceShown) marks the frame shown.
void ShowFrame(raster::Canvas& frame);
// Change the open window; nothing when there is none.
void ShowWindowCaption(const std::string& caption);
void ResizeWindow(int width, int height);
void ShowFullscreen(bool fullscreen);
// F11 and Alt+Enter: the real game's window between fullscreen and windowed (FullscreenToggled).
void ToggleFullscreen();
// How much larger than `width` x `height` the first window opens: the scale the player gave the
// display in the system's own settings (1.5 at 150 %), less where that would not fit on the display;
// 1 where the system scales windows itself (ports/windows/sdl/, ports/shared/generic/sdl/). Called
// after StartBackend.
double FirstWindowScale(int width, int height);

// ---- input devices (sdl/input_devices.cpp; per system a port's sdl/ folder) ----
// The input API (input.h) is the core's: it chooses between the devices and the input script, keeps
// the window's own keys from the game, makes game controllers the pointer and keys, maps the pointer
// into the game picture and records replays. A back end reads and moves the devices, and passes the
// player's key, button and pointer events on (KeyPressed, KeyReleased, MouseButtonPressed,
// MouseButtonReleased, PointerMoved under "may call").

// Keys are numbered by their USB HID usage (SDL's scancodes are exactly those).
inline constexpr int kHidKeyCount = 512;

// A game controller with the common layout (SDL's game controllers, a browser's standard gamepad).
struct ControllerReading {
    std::int16_t stickX = 0, stickY = 0;                         // left stick, -32768..32767, y downward
    bool left = false, right = false, up = false, down = false;  // d-pad
    bool a = false, b = false, start = false, y = false;
};

// The keyboard, the mouse and the controllers at one pass.
struct DeviceReadings {
    bool keyDown[kHidKeyCount] = {};
    // The system pointer in window pixels from the window's top-left corner, also when it lies
    // outside the window: the game follows the pointer beyond its edges.
    int pointerX = 0, pointerY = 0;
    int mouseButtons = 0;                        // bit 0 left, 1 right, 2 middle, 3 and 4 the side buttons
    std::vector<ControllerReading> controllers;  // every game controller open
};

// Opens the joypads and game controllers already connected (the real game only). The ones that
// come and go later the back end opens and closes itself, never in a headless run.
void OpenInputDevices();
void CloseInputDevices();
// Fills every field of `readings`; once a pass, after the pass's events.
void ReadInputDevices(DeviceReadings* readings);
// The window's size in the window pixels pointer positions are given in.
void ReadWindowSize(int* width, int* height);
// Puts the system pointer at window pixel (x, y) of the window.
void WarpPointer(int x, int y);

// Hat bits of a joypad (SDL's values); none set is centred.
inline constexpr std::uint8_t kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;
// A joypad's first 8 axes, 4 hats and 32 buttons (what the game sees); what a pad lacks stays at rest.
struct JoypadReading {
    std::int16_t axes[8] = {};  // -32768..32767: x, y, z, rx, ry, rz, then two sliders
    std::uint8_t hats[4] = {};
    bool buttons[32] = {};
};
// Joypads open, numbered 0.. in the order they came; one that goes closes the gap.
int JoypadCount();
// Pad `index` as it is now; at rest when there is no such pad.
void ReadJoypad(int index, JoypadReading* reading);

// F11 and Alt+Enter, which KeyPressed knows, ask for ToggleFullscreen (the window, above).

// ---- text (sdl/ttf_faces.cpp) ----
// The core keeps the fonts (font.h), finds their files, picks a face for each text, keeps the
// rendered pictures and makes texts ahead; a back end opens font files and draws text with them.
// Threads: the core calls these on the game thread and on the background worker (fonts and texts
// made ahead). It never hands one face to two threads at once, but two threads may open or close
// faces at the same moment: OpenFace and CloseFace serialise that themselves where the library
// needs it (FreeType: one face open or close at a time, so one lock over both).
struct BackendFace;
// Readies the font library (the game thread, before the first face opens); false when it cannot.
bool StartTextLibrary();
// The font file at `path` opened so that a line of its text is `size` pixels tall, emboldened when
// `embolden`, every glyph grown by an outline `outline` pixels wide (0: none). nullptr if it does not open.
BackendFace* OpenFace(const std::string& path, int size, bool embolden, int outline);
void CloseFace(BackendFace* face);
// Whether `face` has a glyph of its own for `codepoint`.
bool HasGlyph(BackendFace* face, char32_t codepoint);
// The size in pixels of `text` (UTF-8) drawn with `face`; 0 x 0 when it cannot be measured.
void TextSize(BackendFace* face, const std::string& text, int* width, int* height);
// `text` (UTF-8) drawn with `face` in `colour` (0xRRGGBB), anti-aliased or not, on transparency. With
// an `edge` (the same face opened with a 1-pixel outline) the letters lie over their black outline, one
// pixel right and down from its corner, and `*offset` is 1; without it, or if the outline does not
// render, `*offset` is 0. False when the letters do not render.
bool RenderText(BackendFace* face, BackendFace* edge, const std::string& text, std::uint32_t colour,
                bool antialias, raster::Picture* out, int* offset);

// ---- picture files and screenshots (sdl/picture_file.cpp, sdl/screenshots.cpp) ----
// Which files are decoded, their headers and size limits, the pictures kept and read ahead, which
// frames are saved and under what name are the core's; a back end only turns bytes into pixels and
// pixels into a file.
// Decodes a whole PNG or BMP file, given as its bytes, into ARGB pixels; an empty picture when it
// cannot. The core has checked the header (format and size) on these very bytes. Runs on the
// background worker and on the game thread, possibly at the same time.
raster::Picture DecodePictureBytes(const unsigned char* bytes, std::size_t size, PictureFormat format);
// Game thread, before each picture is queued for decoding in the background (only the first call
// need do anything): makes now whatever DecodePictureBytes would otherwise make lazily and share
// between threads (SDL: its packed pixel formats).
void ReadyPictureDecodingOnThreads();
// Writes the frame as a PNG file at path; false, with the reason, when it was not written whole.
// Game thread.
bool WritePngFile(const raster::Canvas& frame, const std::string& path, std::string* error);
// The folder for the player's own files of the game ("pelmark" where the system keeps such folders:
// the settings where XDG does not say, F12's screenshots below it), made if need be, with a trailing
// separator; "" with the reason when there is none. Game thread.
std::string UserDataFolder(std::string* error);

// ---- the sound card (sdl/audio_device.cpp) ----
// Called from the device's own thread for each buffer: fill `frames` interleaved stereo frames.
using RenderCallback = std::function<void(std::int16_t* out, int frames)>;
// Opens the default device at `rate` Hz, stereo, 16-bit, and starts calling render. False when
// there is no usable device (none, or only a driver that plays nothing); nothing is left open then.
bool OpenOutputDevice(int rate, RenderCallback render);
// Opens the default device for sound the caller mixes itself and hands over with QueueOutput.
bool OpenQueuedOutputDevice(int rate);
void QueueOutput(const std::int16_t* samples, int frames);
// Frames handed over and not yet played.
int QueuedOutputFrames();
void CloseOutputDevice();

// ===================================== A back end may call =====================================

// ---- the loop and the window (core/system.cpp, core/window_settings.cpp, core/frame_pacing.cpp) ----
// What the window went through: closed (the loop ends), focus gained or lost (the game stands still
// without it), a new size given by the player while windowed, fullscreen switched by the player.
// The size and fullscreen are remembered for the next run.
void WindowClosed();
void WindowFocused(bool focused);
void WindowResized(int width, int height);
void FullscreenToggled(bool fullscreen);
// Pacing of the real window at 60 frames a second: by vsync where the display runs at 60 Hz and
// presenting waits for it, else by a timer. The back end says which at the window's opening and on
// another display; the timer starts from then.
void UseVsync(bool vsync);
// Just before a frame goes to the screen: the timer waits here for the next tick.
void PaceBeforePresent();
// Just after: true when vsync turned out not to wait (some drivers accept it and do not); the timer
// paces from now on and the back end turns vsync off.
bool PaceAfterPresent();
// The loop stood still: a new schedule from now instead of rushing to catch up.
void RestartPacing();

// ---- the picture in the window (core/letterbox.cpp) ----
// The 480x640 game picture shown at its own aspect in a window of any size, centred, with bars.
struct Rect {
    int x, y, w, h;
};
// Where the game picture lies in a window of winW x winH.
Rect LetterboxRect(int gameW, int gameH, int winW, int winH);
// Window coordinates -> game coordinates (and back). Points outside the picture, also negative
// ones, map to game coordinates outside 0..gameW-1 / 0..gameH-1; nothing is clamped.
void WindowToGame(int wx, int wy, int gameW, int gameH, int winW, int winH, int* gx, int* gy);
void GameToWindow(int gx, int gy, int gameW, int gameH, int winW, int winH, int* wx, int* wy);

// ---- the run (core/start_options.cpp) ----
// Whether this is a headless run (no window shown, no devices, no sound card).
bool Headless();

// ---- files (core/data_path.cpp) ----
// Full path of a game data file such as "pic/back.png": the working directory first, then the data
// directories (or only --data DIR when given). Empty when the file exists nowhere.
std::string ResolveDataPath(const char* file);
// Waits, with no pass run meanwhile, until the game file `file` is there or will never come (the
// page brings most files after the start): called where a picture, sound or movie is opened, so that
// one asked for early is waited for and not found missing. Returns at once everywhere else.
void WaitForGameFile(const char* file);
// The data directories searched, in order ("" = the working directory).
std::vector<std::string> DataDirectories();
// The game file names ("sound/x.ogg") of every file in `folder` of any data directory whose name ends
// in `extension`, sorted, each once. For reading ahead what the scenes may ask for.
std::vector<std::string> DataFilesIn(const std::string& folder, const std::string& extension);

// ---- input (core/device_input.cpp) ----
// The player's keyboard and mouse, event by event. A key went down (a key repeat is no press):
// F11, F12 and Alt+Enter belong to the window, the game never sees them.
void KeyPressed(int hidKey, bool altHeld);
void KeyReleased(int hidKey);
// A mouse button went down or up; `button` is its bit in DeviceReadings::mouseButtons (0 left, 1 right,
// 2 middle, 3 and 4 the side buttons). A touch the back end turns into the left button counts too.
// A key or a button that goes down and up between two passes still counts: the events are what
// tell such a press, the readings at the pass do not.
void MouseButtonPressed(int button);
void MouseButtonReleased(int button);
// The system pointer moved to window pixel (x, y), by the player or by WarpPointer.
void PointerMoved(int x, int y);

}  // namespace platform::detail

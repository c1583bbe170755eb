#pragma once
// Window set-up, start/shutdown and the per-frame calls of the frame loop.
#include <string>
#include <vector>

namespace platform {

void SetWindowCaption(const char* caption);
void SetScreenMode(int width, int height, int bitsPerPixel, int refreshRate);
void SetWindowSize(int width, int height);
void SetWindowed(bool windowed);

// How the platform runs. The real game uses the defaults; pelmark-headless fills in the rest.
struct StartOptions {
    bool headless = false;  // offscreen video, no audio device, no pacing
    unsigned seed = 0;      // random seed; 0 = seed from the time (real game)
    bool seedGiven = false;
    std::string dataDir;                                   // non-empty: read pic/ and sound/ from here only
    std::string inputScript;                               // scripted input file (headless)
    std::string traceFile;                                 // JSON Lines trace (headless)
    std::vector<std::string> traceOps;                     // empty = default selection
    std::vector<std::pair<int, std::string>> screenshots;  // pass index -> PNG path
    std::string audioOut;                                  // WAV file of the mixed audio (headless)
};
void SetStartOptions(const StartOptions& options);

// 0 on success, -1 on failure. StartError() then names the cause in one line.
int Start();
const std::string& StartError();
void Shutdown();

void SetDrawTargetBackBuffer();
// Shows the frame drawn since the last call and paces the loop to 60 frames a second.
// Non-zero on failure.
int Present();
// Non-zero once the window has been closed. Holds (pumping, sleeping) while the window is inactive.
int PumpMessages();
// Fills the back buffer with black; 0 on success.
int ClearScreen();

// Index of the current loop pass, counted from 0 (advanced by Present).
int FrameIndex();

}  // namespace platform

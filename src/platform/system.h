#pragma once
// Window set-up, start/shutdown and the per-frame calls of the frame loop. How a run is set up
// (headless, scripted, traced) is the programs' business: platform/harness/start_options.h.
#include <string>

namespace platform {

void SetWindowCaption(const char* caption);
void SetScreenMode(int width, int height, int bitsPerPixel, int refreshRate);
void SetWindowSize(int width, int height);
void SetWindowed(bool windowed);

// 0 on success, -1 on failure. StartError() then names the cause in one line.
int Start();
const std::string& StartError();
// Tells the player that Start failed where stderr is seen by nobody: the windowed game on Windows
// shows a message box. Everywhere else the caller's line on stderr is enough.
void ReportStartFailure(const std::string& message);
// 0 when everything the run was asked to write (replay, trace, screenshots, WAV file) was written
// whole; -1 otherwise, each loss having been named on stderr.
int Shutdown();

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

// The signal (SIGINT, SIGTERM, SIGHUP) that ended the run, 0 when none did. Such a signal ends the
// loop as closing the window does (PumpMessages), so the replay, the trace and the settings are
// written whole; the caller tells whether the run did all it was asked.
int StopSignal();

}  // namespace platform

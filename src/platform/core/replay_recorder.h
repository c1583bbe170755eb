#pragma once
// The session being recorded (pelmark --record): what the game read, pass by pass. Opening the file,
// beginning, closing and discarding it are for the start and the shutdown (core/backend.h).
namespace platform::detail {

bool Recording();
// The input the game reads in this pass: keys down (game key codes), mouse button bits, pointer in
// game pixels.
void RecordPass(const bool keys[256], int mouseButtons, int x, int y);
// The game moved the pointer: a replay's pointer holds there until a line moves it.
void RecordPointerSet(int x, int y);

}  // namespace platform::detail

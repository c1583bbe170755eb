#pragma once
// The real devices as the game reads them (the real game; headless runs read the input script):
// the keyboard without the window's own keys and with the controllers' buttons, the pointer in game
// pixels, which a controller may move too. The back end's readings come in once a pass.
namespace platform::detail {

// Opens the devices (the real game only) and forgets what the last run read.
void DevicesStart();
void DevicesStop();
// Once a pass: the back end's readings, turned into what the game reads in the pass.
void SampleDevices();

// Keys down by the game's key codes.
void DeviceKeys(bool table[256]);
int DeviceMouseButtons();
// In game pixels; may lie outside the picture.
void DevicePointer(int* x, int* y);
// The game put the pointer at game pixel (x, y): the system pointer goes there.
void MoveDevicePointer(int x, int y);

}  // namespace platform::detail

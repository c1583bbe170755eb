#include "main/frame_loop.h"

// The game takes nothing from its command line.
int main(int, char**) {
    return RunPelmark(platform::StartOptions{});
}

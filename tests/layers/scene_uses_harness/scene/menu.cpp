// A scene reading replays itself: the formats of headless runs are for the programs only.
#include "platform/harness/replay.h"

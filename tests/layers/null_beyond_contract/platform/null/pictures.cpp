// The null back end reaching into the core's picture store instead of keeping to its contract: refused.
#include "platform/core/picture_file.h"

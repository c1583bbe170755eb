// An API header carrying the harness's types to the game: refused.
#include "platform/harness/input_script.h"

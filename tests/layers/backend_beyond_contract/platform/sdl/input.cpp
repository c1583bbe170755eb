// The back end using a core header other than the contract: refused.
#include "platform/core/letterbox.h"

// The frame loop reaching behind the API into the contract: the check must refuse it.
#include "platform/core/backend.h"

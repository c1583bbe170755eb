// The core calling the null back end directly instead of through the contract: refused.
#include "platform/null/null_parts.h"

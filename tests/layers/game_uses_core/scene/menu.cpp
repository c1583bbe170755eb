// A scene taking a handle table from the core instead of the API: the check must refuse it.
#include "platform/core/handle_table.h"

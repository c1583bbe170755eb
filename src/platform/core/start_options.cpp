/*
 * Holds the program's single set of start options, replaced whole by SetStartOptions and read
 * afresh at each query.
 */
#include "platform/harness/start_options.h"

#include "platform/core/core_parts.h"

namespace platform {
namespace {
StartOptions& CurrentOptions() {
    static StartOptions options;
    return options;
}
}  // namespace

void SetStartOptions(const StartOptions& options) {
    CurrentOptions() = options;
}

namespace detail {
const StartOptions& Options() {
    return CurrentOptions();
}
bool Headless() {
    return CurrentOptions().headless;
}
// Without headless, rulesOnly has no effect: a windowed run still draws and reads ahead.
bool RulesOnly() {
    return CurrentOptions().headless && CurrentOptions().rulesOnly;
}
}  // namespace detail
}  // namespace platform

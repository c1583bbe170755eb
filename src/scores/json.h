#pragma once
// The board speaks the game's own little JSON (platform/harness/json_text.h): request bodies are flat
// objects of strings and numbers, answers are built by hand with Quote().
#include "platform/harness/json_text.h"

namespace scores {
namespace json = platform::json;
}  // namespace scores

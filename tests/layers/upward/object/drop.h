#pragma once
// A play-field object reaching up into the scenes: the check must refuse it.
#include "scene/scene_mgr.h"

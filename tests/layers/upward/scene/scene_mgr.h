#pragma once
#include "object/drop.h"

// Every text a user reads in a window, for tests that check which language a window shows.
#pragma once

#include "ui/window_captions.h"

namespace kxtest {
using kx::captionsOf;
}  // namespace kxtest

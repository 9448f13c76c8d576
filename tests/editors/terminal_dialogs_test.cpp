// The terminal key dialogs against the in-process simulator and the offline images.
#include "tests/app/app_fixture.h"

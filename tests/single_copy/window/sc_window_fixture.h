#pragma once

// The "IMPOSE" window for the tests, on the imposition windows' fixture: a
// private home, fresh globals, sheet and plate sets, scripted dialogs,
// input PDFs and drags onto the action button.

#include "imposition/window/ups_fixture.h"
#include "single_copy/window/single_copy.h"

namespace sctest {

using ScWindowTest = upstest::WindowTest<single_copy>;

using upstest::wait_for_timer;

}  // namespace sctest

#pragma once
// The fakes of the application's ports live in tests/support; the skin folder builder beside
// them is the skin tests'.

#include "skin/skin_fakes.h"
#include "support/fake_app_ports.h"

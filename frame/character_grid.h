// The character grid shares its record and operations with the free-match
// set-up, whose step it also is: see free_match_setup.h.
#pragma once

#include "frame/free_match_setup.h"

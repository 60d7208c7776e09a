// The character grid shares its record and operations with the free-match
// set-up, whose step it also is: see free_match_setup.h.
#pragma once

#include "frame/free_match_setup.h"
// The grid's faces (each shown slot's character, by the catalogue), for the
// scene loader's READY_CHARACTER_GRID.
void ReadyGridFaces();

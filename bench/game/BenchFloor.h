#pragma once

// The game benchmarks' one generated floor (floor 2 of floorsim's harder
// chapter, seed 7, loaded from the data folder the build makes), made on
// first use and kept for the process: the application is the process's, so
// every benchmark of the program shares this floor. FloorBench.cpp makes
// it. Main thread only.

#include "FloorDriver.h"

namespace vost::bench {

/// The floor; null when it did not load.
CFloorSim* GetBenchFloor();

}  // namespace vost::bench

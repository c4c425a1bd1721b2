#pragma once

// The axis a globe turns about. Passed as an int from the window; keep the numbers.
enum GlobeAxis {
    GlobeAxisHorizontal = 0,
    GlobeAxisVertical = 1,
    GlobeAxisTumble = 2,
};

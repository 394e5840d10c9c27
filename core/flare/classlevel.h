#pragma once

namespace vantrel {

// The steps of the scale that the program tells apart: the sounds, the
// colours and History's filters. X5 is X5.0 to X9.9, X10 is X10.0 to X49.9,
// X50 is X50.0 and above; A, B and whatever names no class are below C.
// Ordered: a later step is a stronger flare.
enum class ClassLevel {
    below_c,
    c,
    m,
    x,
    x5,
    x10,
    x50,
};

inline constexpr int CLASS_LEVEL_COUNT = 7;

} // namespace vantrel

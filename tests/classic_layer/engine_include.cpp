// Compiled as the classic layer is: the double-precision engine's header
// must not be found.
#include "precise/orbit.h"

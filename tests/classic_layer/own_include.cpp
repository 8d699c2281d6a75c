// Compiled as the classic layer is: its own headers, down from the dialogue's,
// are found.
#include "classic/position/record_elements.h"
#include "dialogue/driver.h"

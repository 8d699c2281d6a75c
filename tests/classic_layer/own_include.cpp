// Compiled as the classic layer is: its own headers, down from the dialogue's,
// are found.
#include "dialogue/driver.h"
#include "position/file_elements.h"

#include "driver/wait_loop.h"

bool WaitLoopSkipping = true;

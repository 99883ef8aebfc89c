#include "acquisition/link/InputState.h"

int DeviceType = 1;
int TicksSinceData = 0;

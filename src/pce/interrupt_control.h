// The interrupt controller's two registers: the disable mask and the request byte, whose
// timer bit the program acknowledges by a write.
#pragma once

#include <cstdint>

uint8_t PceIrqControlRead(int port);
void PceIrqControlWrite(int port, uint8_t value);

// The interrupt controller's two registers: the disable mask and the request byte, whose
// timer bit the program acknowledges by a write.
#pragma once

#include <cstdint>

struct PceMachine;

uint8_t PceIrqControlRead(PceMachine& m, int port);
void PceIrqControlWrite(PceMachine& m, int port, uint8_t value);

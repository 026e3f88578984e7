// The I/O page (bank 0xFF): data accesses there reach the machine's chips.
#pragma once

#include <cstdint>

uint8_t PceIoRead(uint16_t offset);
void PceIoWrite(uint16_t offset, uint8_t value);

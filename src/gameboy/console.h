// The GAMEBOY console as a whole: its row of the driver's console table (console.cpp) and the
// start every load makes from.
#pragma once

// Gives every device the state of a fresh process, so that a picture depends on its cartridge
// alone: whatever memory a load left allocated is released first (Unload), then every device
// struct is assigned anew. The host's options are kept.
void GbClearMachine();

// The GAMEBOY console as a whole: its row of the driver's console table (console.cpp) and the
// start every load makes from.
#pragma once

// Gives every device the state of a fresh process, after releasing whatever memory a load
// without an unload before it left behind. Host settings (GbOptions) are kept.
void GbClearMachine();

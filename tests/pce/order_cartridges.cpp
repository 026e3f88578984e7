// Cartridges for the order tests (see fixtures/order_cartridges.h).
#include "fixtures/order_cartridges.h"

std::vector<OrderCartridge> PceOrderCartridges() { return {}; }

// Calling a plug-in export the way a host does, while watching the stack pointer.
//
// The 32-bit exports use the Windows API convention: the callee removes its own arguments. A
// callee built for another argument count, or with the C convention, leaves the stack pointer
// off by the difference, which a compiled call through a function pointer hides (the caller's
// frame pointer quietly repairs it). HostCallCounted pushes the arguments itself, calls, and
// reports how far the stack pointer ended up from where it started. 64-bit Windows has one
// convention, in which the caller removes the arguments, so there the stack cannot end up off.
#pragma once

#include <cstdint>

// Returns what the callee left in EAX; *stackDelta is 0 when the callee removed exactly
// `count` arguments, negative when it removed fewer, positive when more.
extern "C" uint32_t HostCallCounted(const void* function, const uintptr_t* arguments, uint32_t count,
                                    int32_t* stackDelta);

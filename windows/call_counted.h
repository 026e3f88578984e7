// Calling a plug-in export the way a host does, while watching the stack pointer.
//
// The exports use the Windows API convention: the callee removes its own arguments. A callee
// built for another argument count, or with the C convention, leaves the stack pointer off by
// the difference, which a compiled call through a function pointer hides (the caller's frame
// pointer quietly repairs it). HostCallCounted pushes the arguments itself, calls, and reports
// how far the stack pointer ended up from where it started.
#pragma once

#include <cstdint>

// Returns what the callee left in EAX; *stackDelta is 0 when the callee removed exactly
// `count` 32-bit arguments, negative when it removed fewer, positive when more.
extern "C" uint32_t HostCallCounted(const void* function, const uint32_t* arguments, uint32_t count,
                                    int32_t* stackDelta);

// The stack-watching call (see call_counted.h). For 32 bits in x86 assembly, because no
// compiled call lets us see the stack pointer on both sides of the callee.
#include "call_counted.h"

#if defined(_WIN64)
#include <cstddef>
#include <utility>

namespace {

// Every argument travels in a 64-bit register or stack slot of its own, so a call with every
// argument widened to 64 bits reaches an export of any signature.
template <std::size_t... Index>
uint32_t CallWith(const void* function, const uintptr_t* arguments,
                  std::index_sequence<Index...>) {
  using Function = uintptr_t (*)(decltype(Index, uintptr_t{})...);
  return static_cast<uint32_t>(reinterpret_cast<Function>(function)(arguments[Index]...));
}

}  // namespace

extern "C" uint32_t HostCallCounted(const void* function, const uintptr_t* arguments, uint32_t count,
                                    int32_t* stackDelta) {
  *stackDelta = 0;
  switch (count) {
    case 2: return CallWith(function, arguments, std::make_index_sequence<2>());
    case 3: return CallWith(function, arguments, std::make_index_sequence<3>());
    case 4: return CallWith(function, arguments, std::make_index_sequence<4>());
    case 5: return CallWith(function, arguments, std::make_index_sequence<5>());
    case 6: return CallWith(function, arguments, std::make_index_sequence<6>());
    case 7: return CallWith(function, arguments, std::make_index_sequence<7>());
    default: return 0xFFFFFFFF;
  }
}

#else

// C convention for our own entry: arguments at 8..20(%ebp) once the frame is set up. EBX keeps
// the stack pointer from before the pushes; the callee must preserve it as every Windows API
// function does.
asm(R"(
  .text
  .globl _HostCallCounted
_HostCallCounted:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  movl %esp, %ebx
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%esi,%ecx,4)
  jmp 1b
2:
  call *8(%ebp)
  movl %esp, %ecx
  subl %ebx, %ecx
  movl %ebx, %esp
  movl 20(%ebp), %edx
  movl %ecx, (%edx)
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");
#endif

// The stack-watching call (see call_counted.h), in 32-bit x86 assembly because no compiled call
// lets us see the stack pointer on both sides of the callee.
#include "call_counted.h"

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

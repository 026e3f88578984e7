#!/usr/bin/env python3
"""A small two-pass assembler for the GAMEBOY processor, enough for our demo cartridges.

Usage: gbasm.py SOURCE.asm OUTPUT [--banks N]

Syntax, one statement per line, ';' starts a comment:
  label:                 a global label; '.name' labels belong to the last global one
  NAME equ EXPR          a constant
  org EXPR               continue at this address (the gap is filled with 0)
  db EXPR|"text", ...    bytes;  dw EXPR, ...  little-endian words;  ds COUNT [, FILL]
  gfx "01233210"         one 8-pixel tile row, colour numbers 0..3 ('.' is 0)
  include "file.asm"     another source file, relative to this one
  ld a, (hl+)            instructions in the usual syntax; (hli)/(hld) also work
Names are not case-sensitive. Numbers: 123, $7B, 0x7B, %01111011; expressions use + - * / % & | ^ << >> ( ).
The image is padded to N banks of 16 KB (2 by default); the header checksum and the global
checksum are filled in.
"""
import re
import sys
from pathlib import Path

R8 = {"b": 0, "c": 1, "d": 2, "e": 3, "h": 4, "l": 5, "(hl)": 6, "a": 7}
R16 = {"bc": 0, "de": 1, "hl": 2, "sp": 3}
R16_STACK = {"bc": 0, "de": 1, "hl": 2, "af": 3}
CONDITIONS = {"nz": 0, "z": 1, "nc": 2, "c": 3}
ALU = {"add": 0, "adc": 1, "sub": 2, "sbc": 3, "and": 4, "xor": 5, "or": 6, "cp": 7}
SHIFTS = {"rlc": 0, "rrc": 1, "rl": 2, "rr": 3, "sla": 4, "sra": 5, "swap": 6, "srl": 7}
BIT_OPS = {"bit": 0x40, "res": 0x80, "set": 0xC0}
SINGLE = {"nop": 0x00, "stop": 0x10, "halt": 0x76, "di": 0xF3, "ei": 0xFB, "rlca": 0x07,
          "rrca": 0x0F, "rla": 0x17, "rra": 0x1F, "daa": 0x27, "cpl": 0x2F, "scf": 0x37,
          "ccf": 0x3F, "reti": 0xD9}
HL_INC = ("(hl+)", "(hli)")
HL_DEC = ("(hl-)", "(hld)")


class AsmError(Exception):
    pass


def split_operands(text):
    parts, depth, current, quoted = [], 0, "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == "," and depth == 0 and not quoted:
            parts.append(current.strip())
            current = ""
            continue
        depth += {"(": 1, ")": -1}.get(ch, 0) if not quoted else 0
        current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


class Assembler:
    def __init__(self):
        self.symbols = {}
        self.final = False

    def value(self, expr, scope):
        def symbol(match):
            name = match.group(0)
            full = (scope + name if name.startswith(".") else name).lower()
            if full in self.symbols:
                return str(self.symbols[full])
            if self.final:
                raise AsmError(f"unknown symbol {name}")
            return "0"

        text = re.sub(r"\$([0-9a-fA-F]+)", lambda m: str(int(m.group(1), 16)), expr)
        text = re.sub(r"%([01]+)", lambda m: str(int(m.group(1), 2)), text)
        text = re.sub(r"(?<![\w.])\.?[A-Za-z_][\w.]*", symbol, text)
        if not re.fullmatch(r"[\d\sxXa-fA-F+\-*/%&|^<>()~]*", text):
            raise AsmError(f"bad expression {expr}")
        return int(eval(text.replace("/", "//"), {"__builtins__": {}}))

    def assemble(self, path):
        lines = self.read(Path(path))
        self.final = False
        self.run(lines)
        self.final = True
        return self.run(lines)

    def read(self, path):
        lines = []
        for number, raw in enumerate(path.read_text().splitlines(), 1):
            line = re.sub(r';(?=(?:[^"]*"[^"]*")*[^"]*$).*', "", raw).strip()
            include = re.fullmatch(r'include\s+"(.+)"', line, re.I)
            if include:
                lines += self.read(path.parent / include.group(1))
            elif line:
                lines.append((f"{path.name}:{number}", line))
        return lines

    def run(self, lines):
        self.output = bytearray()
        self.pc, scope = 0, ""
        for where, line in lines:
            try:
                label = re.match(r"^(\.?[A-Za-z_][\w.]*):\s*", line)
                if label:
                    name = label.group(1)
                    if not name.startswith("."):
                        scope = name
                    self.symbols[(scope + name if name.startswith(".") else name).lower()] = self.pc
                    line = line[label.end():]
                    if not line:
                        continue
                self.statement(line, scope)
            except AsmError as error:
                raise AsmError(f"{where}: {error}") from None
        return self.output

    def emit(self, *values):
        for v in values:
            self.output.append(v & 0xFF)
        self.pc += len(values)

    def statement(self, line, scope):
        equ = re.fullmatch(r"([A-Za-z_]\w*)\s+equ\s+(.+)", line, re.I)
        if equ:
            self.symbols[equ.group(1).lower()] = self.value(equ.group(2), scope)
            return
        parts = line.split(None, 1)
        op = parts[0].lower()
        args = split_operands(parts[1]) if len(parts) > 1 else []
        v = lambda e: self.value(e, scope)
        if op == "org":
            target = v(args[0])
            if target < self.pc:
                raise AsmError(f"org {target:#x} is behind {self.pc:#x}")
            self.emit(*[0] * (target - self.pc))
        elif op == "db":
            for a in args:
                if a.startswith('"'):
                    self.emit(*a.strip('"').encode("ascii"))
                else:
                    self.emit(v(a))
        elif op == "dw":
            for a in args:
                word = v(a)
                self.emit(word, word >> 8)
        elif op == "ds":
            self.emit(*[v(args[1]) if len(args) > 1 else 0] * v(args[0]))
        elif op == "gfx":
            row = args[0].strip('"').replace(".", "0")
            if len(row) != 8:
                raise AsmError("a gfx row has 8 pixels")
            low = sum(((int(p) & 1) << (7 - i)) for i, p in enumerate(row))
            high = sum(((int(p) >> 1) << (7 - i)) for i, p in enumerate(row))
            self.emit(low, high)
        else:
            self.instruction(op, [a.lower() if not a.startswith('"') else a for a in args], v)

    def instruction(self, op, args, v):
        n = len(args)
        relative = lambda e: (v(e) - (self.pc + 2)) if self.final else 0

        def checked_relative(e):
            offset = relative(e)
            if not -128 <= offset <= 127:
                raise AsmError(f"jump to {e} is too far")
            return offset

        def memory(a):  # "(expr)" but not a register form
            return a.startswith("(") and a.endswith(")") and a not in R8 and a[1:-1] not in R16 \
                and a not in HL_INC + HL_DEC and a != "(c)"

        if op in SINGLE and n == 0:
            return self.emit(SINGLE[op])
        if op == "ret":
            return self.emit(0xC9) if n == 0 else self.emit(0xC0 | CONDITIONS[args[0]] << 3)
        if op == "ld":
            d, s = args
            if d in R8 and s in R8 and not (d == s == "(hl)"):
                return self.emit(0x40 | R8[d] << 3 | R8[s])
            if d in R8 and s not in R8 and not s.startswith("("):
                return self.emit(0x06 | R8[d] << 3, v(s))
            if d in R16 and d != "sp" or (d == "sp" and s != "hl"):
                if d in R16 and not s.startswith("sp"):
                    word = v(s)
                    return self.emit(0x01 | R16[d] << 4, word, word >> 8)
            if d == "sp" and s == "hl":
                return self.emit(0xF9)
            if d == "hl" and s.startswith("sp"):
                return self.emit(0xF8, v(s[2:] or "0"))
            if s == "a":
                if d in ("(bc)", "(de)"):
                    return self.emit(0x02 | R16[d[1:-1]] << 4)
                if d in HL_INC:
                    return self.emit(0x22)
                if d in HL_DEC:
                    return self.emit(0x32)
                if d == "(c)":
                    return self.emit(0xE2)
            if d == "a":
                if s in ("(bc)", "(de)"):
                    return self.emit(0x0A | R16[s[1:-1]] << 4)
                if s in HL_INC:
                    return self.emit(0x2A)
                if s in HL_DEC:
                    return self.emit(0x3A)
                if s == "(c)":
                    return self.emit(0xF2)
                if memory(s):
                    word = v(s[1:-1])
                    return self.emit(0xFA, word, word >> 8)
            if memory(d) and s == "a":
                word = v(d[1:-1])
                return self.emit(0xEA, word, word >> 8)
            if memory(d) and s == "sp":
                word = v(d[1:-1])
                return self.emit(0x08, word, word >> 8)
        if op == "ldh":
            d, s = args
            if d == "a" and memory(s):
                return self.emit(0xF0, v(s[1:-1]) & 0xFF)
            if s == "a" and memory(d):
                return self.emit(0xE0, v(d[1:-1]) & 0xFF)
        if op in ("inc", "dec"):
            a = args[0]
            if a in R8:
                return self.emit((0x04 if op == "inc" else 0x05) | R8[a] << 3)
            return self.emit((0x03 if op == "inc" else 0x0B) | R16[a] << 4)
        if op == "add" and n == 2 and args[0] == "hl":
            return self.emit(0x09 | R16[args[1]] << 4)
        if op == "add" and n == 2 and args[0] == "sp":
            return self.emit(0xE8, v(args[1]))
        if op in ALU:
            operand = args[-1]
            if operand in R8:
                return self.emit(0x80 | ALU[op] << 3 | R8[operand])
            return self.emit(0xC6 | ALU[op] << 3, v(operand))
        if op in SHIFTS:
            return self.emit(0xCB, SHIFTS[op] << 3 | R8[args[0]])
        if op in BIT_OPS:
            return self.emit(0xCB, BIT_OPS[op] | (v(args[0]) & 7) << 3 | R8[args[1]])
        if op == "jr":
            if n == 1:
                return self.emit(0x18, checked_relative(args[0]))
            return self.emit(0x20 | CONDITIONS[args[0]] << 3, checked_relative(args[1]))
        if op in ("jp", "call"):
            if op == "jp" and args == ["hl"] or args == ["(hl)"]:
                return self.emit(0xE9)
            base = {"jp": (0xC3, 0xC2), "call": (0xCD, 0xC4)}[op]
            word = v(args[-1])
            if n == 1:
                return self.emit(base[0], word, word >> 8)
            return self.emit(base[1] | CONDITIONS[args[0]] << 3, word, word >> 8)
        if op == "rst":
            return self.emit(0xC7 | (v(args[0]) & 0x38))
        if op in ("push", "pop"):
            return self.emit((0xC5 if op == "push" else 0xC1) | R16_STACK[args[0]] << 4)
        raise AsmError(f"cannot encode: {op} {', '.join(args)}")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    banks = int(sys.argv[sys.argv.index("--banks") + 1]) if "--banks" in sys.argv else 2
    try:
        image = Assembler().assemble(sys.argv[1])
    except (AsmError, KeyError, ValueError) as error:
        sys.exit(f"gbasm: {error}")
    size = banks * 0x4000
    if len(image) > size:
        sys.exit(f"gbasm: {len(image)} bytes do not fit in {banks} banks")
    image += bytes(size - len(image))
    image[0x14D] = -sum(image[0x134:0x14D]) - (0x14D - 0x134) & 0xFF
    total = (sum(image) - image[0x14E] - image[0x14F]) & 0xFFFF
    image[0x14E], image[0x14F] = total >> 8, total & 0xFF
    Path(sys.argv[2]).write_bytes(image)


if __name__ == "__main__":
    main()

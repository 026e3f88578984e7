; LCD off (waiting for the vertical blank), font to tiles 0..15, patterns to 16..19, the
; background map filled with a pattern that shows every scroll.
Setup:
.wait:
    ldh a, (rLY)
    cp 144
    jr nz, .wait
    xor a
    ldh (rLCDC), a
    ld hl, Font
    ld de, $8000
    ld bc, PatternsEnd - Font
.copy:
    ld a, (hl+)
    ld (de), a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .copy
    ; map 0: row r column c gets tile 16 + ((r + c) & 3)
    ld hl, $9800
    ld d, 0          ; row
.row:
    ld e, 0          ; column
.col:
    ld a, d
    add a, e
    and 3
    add a, 16
    ld (hl+), a
    inc e
    ld a, e
    cp 32
    jr nz, .col
    inc d
    ld a, d
    cp 32
    jr nz, .row
    ; map 1: row r shows digit r & 15, with a pattern tile every fourth column
    ld hl, $9C00
    ld d, 0
.m1row:
    ld e, 0
.m1col:
    ld a, e
    and 3
    ld a, d
    jr nz, .digit
    ld a, 17
    jr .put
.digit:
    and 15
.put:
    ld (hl+), a
    inc e
    ld a, e
    cp 32
    jr nz, .m1col
    inc d
    ld a, d
    cp 32
    jr nz, .m1row
    ret

; A (byte) as two digit tiles at HL, HL + 1; HL moves on by 2.
PrintHex:
    push af
    swap a
    and 15
    ld (hl+), a
    pop af
    and 15
    ld (hl+), a
    ret

; Clears OAM (objects off screen).
ClearOam:
    ld hl, $FE00
    ld b, 160
    xor a
.c:
    ld (hl+), a
    dec b
    jr nz, .c
    ret

include "font.asm"

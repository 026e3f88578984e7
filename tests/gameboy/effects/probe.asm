; Post-boot values and timer precision, printed as hex digits.
include "lib.asm"
VBlankIrq:
StatIrq:
TimerIrq:
    reti

    org $0100
    nop
    jp Start
    org $0134
    db "PROBE"
    org $0150
Start:
    push af
    ldh a, (rLY)
    ld ($C000), a
    ldh a, (rSTAT)
    ld ($C001), a
    ldh a, (rDIV)
    ld ($C002), a
    ld a, b
    ld ($C003), a
    ld a, c
    ld ($C004), a
    ld a, d
    ld ($C005), a
    ld a, e
    ld ($C006), a
    ld a, h
    ld ($C007), a
    ld a, l
    ld ($C008), a
    pop hl
    ld a, h
    ld ($C009), a
    ld a, l
    ld ($C00A), a
    ld ($C00B), sp
    ldh a, ($FF0F)
    ld ($C00D), a
    ldh a, ($FF07)
    ld ($C00E), a
    ldh a, (rLCDC)
    ld ($C00F), a
    ; timer: TIMA at 262144 Hz over 200 NOPs after a DIV reset
    xor a
    ldh (rDIV), a
    ldh ($FF05), a
    ld a, 5
    ldh ($FF07), a
    ds 200, 0
    ldh a, ($FF05)
    ld ($C010), a
    ldh a, (rDIV)
    ld ($C011), a
    ; overflow and reload: TMA F0, TIMA FE, samples every NOP
    ld a, $F0
    ldh ($FF06), a
    ld a, $FE
    ldh ($FF05), a
    xor a
    ldh ($FF0F), a
    ds 5, 0
    ldh a, ($FF05)
    ld ($C012), a
    ldh a, ($FF05)
    ld ($C013), a
    ldh a, ($FF05)
    ld ($C014), a
    ldh a, ($FF05)
    ld ($C015), a
    ldh a, ($FF05)
    ld ($C016), a
    ldh a, ($FF0F)
    ld ($C017), a
    ; a DIV write while the selected bit is 1 ticks TIMA
    xor a
    ldh (rDIV), a
    ldh ($FF05), a
    ds 2, 0
    ldh (rDIV), a
    ldh a, ($FF05)
    ld ($C018), a
    xor a
    ldh ($FF05), a
    ldh (rDIV), a
    ds 3, 0
    ldh (rDIV), a
    ldh a, ($FF05)
    ld ($C019), a
    ; TAC off while the bit is 1
    xor a
    ldh ($FF05), a
    ldh (rDIV), a
    ds 2, 0
    ld a, 1
    ldh ($FF07), a
    ldh a, ($FF05)
    ld ($C01A), a
    ; LY and STAT every 20 NOPs from the start of a line
.sync:
    ldh a, (rLY)
    cp 10
    jr nz, .sync
.sync2:
    ldh a, (rLY)
    cp 11
    jr nz, .sync2
    ld hl, $C020
    ld b, 16
.sample:
    ldh a, (rSTAT)
    ld (hl+), a
    ds 13, 0
    dec b
    jr nz, .sample
    ; DIV after a long wait
    ld bc, 2000
.long:
    dec bc
    ld a, b
    or c
    jr nz, .long
    ldh a, (rDIV)
    ld ($C030), a
    ldh a, (rLY)
    ld ($C031), a
    call Setup
    ; print 64 bytes from C000, 8 a row, rows 0..7 of map 0
    ld de, $C000
    ld hl, $9800
    ld c, 8
.prow:
    ld b, 8
.pbyte:
    ld a, (de)
    inc de
    call PrintHex
    dec b
    jr nz, .pbyte
    push de
    ld de, 16
    add hl, de
    pop de
    dec c
    jr nz, .prow
    ld a, $E4
    ldh (rBGP), a
    ld a, LCD_ON | TILES_8000 | BG_ON
    ldh (rLCDC), a
.done:
    jr .done
include "libcode.asm"

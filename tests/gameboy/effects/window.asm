; The window (map 1, a digit per row) from line 20 at x 40; switched off for lines 50..69 and
; on again at x 80 from line 70, WY moved under it at line 100: its own line counter shows.
include "lib.asm"
include "head.asm"
Start:
    ld sp, $FFFE
    call Setup
    ld a, $E4
    ldh (rBGP), a
    ld a, 20
    ldh (rWY), a
    ld a, 47
    ldh (rWX), a
    ld a, 50
    ldh (rLYC), a
    ld a, STAT_LYC_IRQ
    ldh (rSTAT), a
    ld a, IRQ_STAT | IRQ_VBLANK
    ldh ($FFFF), a
    xor a
    ldh ($FF0F), a
    ld a, LCD_ON | TILES_8000 | BG_ON | WINDOW_ON | WINDOW_9C00
    ldh (rLCDC), a
    ei
.loop:
    halt
    jr .loop
StatIrq:
    ldh a, (rLYC)
    cp 50
    jr nz, .on
    ldh a, (rLCDC)
    res 5, a
    ldh (rLCDC), a
    ld a, 70
    ldh (rLYC), a
    reti
.on:
    cp 70
    jr nz, .wy
    ldh a, (rLCDC)
    set 5, a
    ldh (rLCDC), a
    ld a, 87
    ldh (rWX), a
    ld a, 100
    ldh (rLYC), a
    reti
.wy:
    ld a, 120
    ldh (rWY), a
    ld a, 50
    ldh (rLYC), a
    reti
VBlankIrq:
    ld a, 20
    ldh (rWY), a
    ld a, 47
    ldh (rWX), a
    reti
TimerIrq:
    reti
include "libcode.asm"

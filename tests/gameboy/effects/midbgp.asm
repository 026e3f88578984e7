; BGP changed in the middle of line 40 and back in the middle of line 100, from LY=LYC
; interrupts woken out of HALT.
include "lib.asm"
include "head.asm"
Start:
    ld sp, $FFFE
    call Setup
    ld a, $E4
    ldh (rBGP), a
    ld a, 40
    ldh (rLYC), a
    ld a, STAT_LYC_IRQ
    ldh (rSTAT), a
    ld a, IRQ_STAT
    ldh ($FFFF), a
    xor a
    ldh ($FF0F), a
    ld a, LCD_ON | TILES_8000 | BG_ON
    ldh (rLCDC), a
    ei
.loop:
    halt
    jr .loop
StatIrq:
    ldh a, (rLYC)
    cp 40
    jr nz, .second
    ds 10, 0
    ld a, $1B
    ldh (rBGP), a
    ld a, 100
    ldh (rLYC), a
    reti
.second:
    ds 30, 0
    ld a, $E4
    ldh (rBGP), a
    ld a, 40
    ldh (rLYC), a
    reti
VBlankIrq:
TimerIrq:
    reti
include "libcode.asm"

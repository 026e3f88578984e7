; Fourteen 8 x 8 objects on lines 40..47 (only ten show, in OAM order), overlapping at
; decreasing X so that X priority shows; a row of objects behind the background; 8 x 16
; objects flipped; OBP1.
include "lib.asm"
include "head.asm"
Start:
    ld sp, $FFFE
    call Setup
    call ClearOam
    ld hl, Objects
    ld de, $FE00
    ld b, ObjectsEnd - Objects
.copy:
    ld a, (hl+)
    ld (de), a
    inc de
    dec b
    jr nz, .copy
    ld a, $E4
    ldh (rBGP), a
    ld a, $D2
    ldh (rOBP0), a
    ld a, $27
    ldh (rOBP1), a
    ld a, LCD_ON | TILES_8000 | BG_ON | OBJ_ON
    ldh (rLCDC), a
    ld a, 60
    ldh (rLYC), a
    ld a, STAT_LYC_IRQ
    ldh (rSTAT), a
    ld a, IRQ_STAT | IRQ_VBLANK
    ldh ($FFFF), a
    xor a
    ldh ($FF0F), a
    ei
.loop:
    halt
    jr .loop
StatIrq:   ; 8 x 16 objects from line 60 on
    ld a, LCD_ON | TILES_8000 | BG_ON | OBJ_ON | OBJ_TALL
    ldh (rLCDC), a
    reti
VBlankIrq:
    ld a, LCD_ON | TILES_8000 | BG_ON | OBJ_ON
    ldh (rLCDC), a
    reti
TimerIrq:
    reti
Objects:   ; Y + 16, X + 8, tile, attributes
    db 56, 150, 16, $00
    db 56, 140, 17, $10
    db 56, 136, 18, $00
    db 56, 120, 19, $20
    db 56, 116, 16, $10
    db 56, 100, 17, $00
    db 56, 96, 18, $40
    db 56, 80, 19, $00
    db 56, 78, 16, $10
    db 56, 60, 17, $00
    db 56, 58, 18, $00
    db 56, 40, 19, $00
    db 56, 20, 16, $00
    db 56, 4, 17, $00
    db 76, 30, 16, $80
    db 76, 34, 17, $80
    db 76, 38, 18, $90
    db 76, 70, 1, $00
    db 76, 72, 2, $10
    db 90, 100, 16, $60
    db 90, 110, 18, $20
    db 90, 0, 19, $00
    db 90, 166, 19, $00
ObjectsEnd:
include "libcode.asm"

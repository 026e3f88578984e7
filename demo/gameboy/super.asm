; Super GAMEBOY demo: a monochrome cartridge whose header asks for the Super GAMEBOY
; functions. A brick wall with a light panel that carries the name; while button A is held
; the wall drifts diagonally, one pixel per frame, and the panel goes with it.
include "hardware.asm"

    org $0040
    jp VBlank

    org $0100
    nop
    jp Start

    org $0134
    db "KIVO SUPER"
    org $0143
    db $00
    org $0146
    db $03, $00, $00, $00   ; Super GAMEBOY functions; no controller, 32 KB, no RAM

    org $0150
Start:
    di
    ld sp, $FFFE
    xor a
    ldh (rLCDC), a
    ld hl, Tiles
    ld de, $8000
    ld bc, TilesEnd - Tiles
    call Copy
    ld hl, MAP0
    ld bc, 32 * 32
    ld e, 3                 ; bricks
    call Fill
    ; A panel of eight rows by twelve columns at row 5, column 4.
    ld hl, MAP0 + 5 * 32 + 4
    ld d, 8
.panel:
    push hl
    ld bc, 12
    ld e, 6
    call Fill
    pop hl
    ld bc, 32
    add hl, bc
    dec d
    jr nz, .panel
    ld hl, Name
    ld de, MAP0 + 8 * 32 + 8
    ld bc, 4
    call Copy
    ld hl, Name
    ld de, MAP0 + 9 * 32 + 8
    ld bc, 4
    call Copy

    ld hl, Objects
    ld bc, ObjectsEnd - Objects
    call LoadObjects

    ld a, $E4
    ldh (rBGP), a
    ld a, $E0
    ldh (rOBP0), a
    xor a
    ldh (rIF), a
    ld a, IRQ_VBLANK
    ldh (rIE), a
    ld a, LCD_ON | TILES_8000 | OBJ_ON | BG_ON
    ldh (rLCDC), a
    ei
Idle:
    halt
    jr Idle

VBlank:
    push af
    call ButtonA
    jr z, .done
    ldh a, (rSCX)
    dec a
    ldh (rSCX), a
    ldh a, (rSCY)
    dec a
    ldh (rSCY), a
.done:
    pop af
    reti

Name:
    db 8, 9, 10, 11

; Four figures in the corners: y + 16, x + 8, tile, attributes.
Objects:
    db 24, 16, 12, $00
    db 24, 152, 12, $20
    db 144, 16, 13, $00
    db 144, 152, 13, $20
ObjectsEnd:

include "lib.asm"
include "tiles.asm"

; Monochrome demo: a striped background, a window with the name in it at the bottom, 8 x 16
; objects (one behind the background, one with the second palette, flipped ones), and a band
; in the middle of the screen scrolled sideways by a line-compare interrupt. While button A
; is held, two objects move and the background scrolls up, one step per frame.
include "hardware.asm"

    org $0040
    jp VBlank
    org $0048
    jp LineCompare

    org $0100
    nop
    jp Start

    org $0134
    db "KIVO MONO"
    org $0143
    db $00                  ; monochrome
    org $0146
    db $00, $00, $00, $00   ; no Super GAMEBOY functions, no controller, 32 KB, no RAM

    org $0150
Start:
    di
    ld sp, $FFFE
    xor a
    ldh (rLCDC), a          ; LCD off while video RAM is filled
    ld hl, Tiles
    ld de, $8000
    ld bc, TilesEnd - Tiles
    call Copy
    ld hl, MAP0
    call StripedMap
    ; Window map: a border row, the name on a light row, another border row.
    ld hl, MAP1
    ld bc, 32 * 4
    ld e, 6
    call Fill
    ld hl, MAP1
    ld bc, 20
    ld e, 5
    call Fill
    ld hl, MAP1 + 3 * 32
    ld bc, 20
    ld e, 5
    call Fill
    ld hl, Name
    ld de, MAP1 + 32 + 8
    ld bc, 4
    call Copy
    ld hl, Objects
    ld bc, ObjectsEnd - Objects
    call LoadObjects

    ld a, $E4
    ldh (rBGP), a
    ld a, $D0
    ldh (rOBP0), a
    ld a, $1C
    ldh (rOBP1), a
    ld a, 112
    ldh (rWY), a
    ld a, 7
    ldh (rWX), a
    ld a, 48
    ldh (rLYC), a
    ld a, STAT_LYC_IRQ
    ldh (rSTAT), a
    xor a
    ld (FRAMES), a
    ldh (rIF), a
    ld a, IRQ_VBLANK | IRQ_STAT
    ldh (rIE), a
    ld a, LCD_ON | WINDOW_9C00 | WINDOW_ON | TILES_8000 | OBJ_TALL | OBJ_ON | BG_ON
    ldh (rLCDC), a
    ei
Idle:
    halt
    jr Idle

VBlank:
    push af
    push hl
    ld hl, FRAMES
    inc (hl)
    call ButtonA
    jr z, .done
    ld hl, OAM + 1          ; object 0 to the right
    inc (hl)
    ld hl, OAM + 4          ; object 1 upwards
    dec (hl)
    ldh a, (rSCY)
    inc a
    ldh (rSCY), a
.done:
    pop hl
    pop af
    reti

; Lines 48..95 show the background moved 24 pixels to the left.
LineCompare:
    push af
    ldh a, (rLY)
    cp 48
    jr nz, .back
    ld a, 24
    ldh (rSCX), a
    ld a, 96
    ldh (rLYC), a
    jr .done
.back:
    xor a
    ldh (rSCX), a
    ld a, 48
    ldh (rLYC), a
.done:
    pop af
    reti

Name:
    db 8, 9, 10, 11

; y + 16, x + 8, tile, attributes (bit 4 second palette, 5 x flip, 6 y flip, 7 behind)
Objects:
    db 56, 28, 12, $00
    db 88, 68, 14, $10
    db 88, 78, 14, $20
    db 100, 108, 12, $80
    db 66, 138, 12, $40
    db 116, 38, 14, $90
ObjectsEnd:

include "lib.asm"
include "tiles.asm"

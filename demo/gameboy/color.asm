; Colour demo: eight background palettes spread over the map by the attributes in video-RAM
; bank 1, tiles from both video-RAM banks, flipped tiles, objects in four palettes, tiles
; brought in by VRAM DMA (at once, and once at the start of a line), and a background colour
; changed by a line-compare interrupt half-way down the screen. While button A is held the
; background scrolls left and the first object moves right, one step per frame.
include "hardware.asm"

    org $0040
    jp VBlank
    org $0048
    jp LineCompare

    org $0100
    nop
    jp Start

    org $0134
    db "KIVO COLOUR"
    org $0143
    db $80                  ; colour cartridge
    org $0146
    db $00, $00, $00, $00

    org $0150
Start:
    di
    ld sp, $FFFE
    xor a
    ldh (rLCDC), a
    ; Tiles of bank 0 at once by VRAM DMA: sixteen blocks of 16 bytes.
    ld hl, Tiles
    ld de, $8000
    ld a, 15
    call VramDma
    ; Bank 1 gets the same pictures four tiles on, so a tile number shows another picture there.
    ld a, 1
    ldh (rVBK), a
    ld hl, Tiles + 4 * 16
    ld de, $8000
    ld a, 11
    call VramDma
    ld hl, MAP0
    call AttributeMap
    xor a
    ldh (rVBK), a
    ld hl, MAP0
    call StripedMap

    ld hl, Objects
    ld bc, ObjectsEnd - Objects
    call LoadObjects

    ld hl, BackgroundColours
    ld c, rBCPD & $FF
    call LoadPalettes
    ld hl, ObjectColours
    ld c, rOCPD & $FF
    call LoadPalettes

    ; Arm a transfer for the start of the next visible line: the frame corner replaces the
    ; dots of tile 4.
    ld a, CORNER >> 8
    ldh (rHDMA1), a
    ld a, CORNER & $FF
    ldh (rHDMA2), a
    ld a, $00
    ldh (rHDMA3), a
    ld a, $40
    ldh (rHDMA4), a
    ld a, $80
    ldh (rHDMA5), a

    ld a, 72
    ldh (rLYC), a
    ld a, STAT_LYC_IRQ
    ldh (rSTAT), a
    xor a
    ldh (rIF), a
    ld a, IRQ_VBLANK | IRQ_STAT
    ldh (rIE), a
    ld a, LCD_ON | TILES_8000 | OBJ_TALL | OBJ_ON | BG_ON
    ldh (rLCDC), a
    ei
Idle:
    halt
    jr Idle

; VramDma: (a + 1) blocks of 16 bytes from hl to de, at once.
VramDma:
    ld b, a
    ld a, h
    ldh (rHDMA1), a
    ld a, l
    ldh (rHDMA2), a
    ld a, d
    ldh (rHDMA3), a
    ld a, e
    ldh (rHDMA4), a
    ld a, b
    ldh (rHDMA5), a
    ret

; AttributeMap: attributes for the map at hl: palette (row / 4 + column / 4) & 7, tile bank 1
; where column & 8, X flip where row & 4.
AttributeMap:
    ld bc, AttributeCell
    jp MapCells
AttributeCell:
    ld a, d
    srl a
    srl a
    ld b, a
    ld a, e
    srl a
    srl a
    add a, b
    and 7
    ld b, a
    ld a, e
    and 8
    or b
    ld b, a
    ld a, d
    and 4
    ld a, b
    ret z
    or $20
    ret

; LoadPalettes: all 64 bytes of one palette memory from hl; c is the low byte of its data
; register, whose index register sits just below it.
LoadPalettes:
    dec c
    ld a, $80               ; index 0, counting up
    ld (c), a
    inc c
    ld b, 64
.byte:
    ld a, (hl+)
    ld (c), a
    dec b
    jr nz, .byte
    ret

; SetColour0: colour 0 of background palette 0 to de.
SetColour0:
    ld a, $80
    ldh (rBCPS), a
    ld a, e
    ldh (rBCPD), a
    ld a, d
    ldh (rBCPD), a
    ret

; Background colour 0 of palette 0 back to its first value for the top half.
VBlank:
    push af
    push de
    push hl
    ld de, $5EF7
    call SetColour0
    call ButtonA
    jr z, .done
    ldh a, (rSCX)
    inc a
    ldh (rSCX), a
    ld hl, OAM + 1
    inc (hl)
.done:
    pop hl
    pop de
    pop af
    reti

; From line 72 on, colour 0 of palette 0 is a warm yellow.
LineCompare:
    push af
    push de
    ld de, $2BBF
    call SetColour0
    pop de
    pop af
    reti

; Colours are 15-bit words: red in bits 0..4, green 5..9, blue 10..14.
BackgroundColours:
    dw $5EF7, $4A52, $2529, $0000   ; greys
    dw $7FFF, $03FF, $01DF, $0010   ; yellow to red
    dw $7FFF, $7E80, $5C00, $2800   ; blues
    dw $7FFF, $03E0, $0200, $0100   ; greens
    dw $7FFF, $7C1F, $4010, $2008   ; magentas
    dw $7FFF, $7FE0, $3DE0, $1CE0   ; cyans
    dw $6F7B, $01FF, $00D6, $0063   ; browns
    dw $7FFF, $5294, $7C00, $001F   ; blue and red

ObjectColours:
    dw $0000, $7FFF, $001F, $0000
    dw $0000, $7FFF, $03E0, $0000
    dw $0000, $7FFF, $7C00, $0000
    dw $0000, $03FF, $7C1F, $0000
    dw $0000, $7FFF, $7FFF, $0000
    dw $0000, $7FFF, $7FFF, $0000
    dw $0000, $7FFF, $7FFF, $0000
    dw $0000, $7FFF, $7FFF, $0000

; y + 16, x + 8, tile, attributes (bits 0..2 palette, 5 x flip, 6 y flip, 7 behind)
Objects:
    db 48, 24, 12, $00
    db 48, 56, 12, $21
    db 96, 88, 14, $02
    db 96, 120, 14, $43
    db 130, 60, 12, $81
ObjectsEnd:

include "lib.asm"

    org $1000               ; VRAM DMA reads from 16-byte boundaries
include "tiles.asm"
CORNER equ Tiles + 7 * 16

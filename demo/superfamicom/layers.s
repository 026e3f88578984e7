; kivo SUPER FAMICOM layers demo: what the full picture draws beyond the plug-in's.
; Mode 1 with its three backgrounds, front to back:
;   BG1  a checkerboard of 32-pixel squares, every other one filled with rings (white, red)
;   BG2  green diagonal stripes with gaps, over the whole screen
;   BG3  grey and light-blue diamonds (2-bit tiles), over the whole screen
; four yellow 16 x 16 balls in a row in front of them all, and behind everything the black
; backdrop. Colour math adds the fixed colour to BG3 and the backdrop, and HDMA channel 7
; rewrites the fixed colour every 8 lines: a gradient from blue at the top to red at the bottom.

.p816
.smart +

.include "hardware.inc"

; VRAM word addresses.
BG_TILES   = $0000          ; BG1 and BG2: 4-bit tiles
BG1_MAP    = $1000
BG2_MAP    = $1400
BG3_MAP    = $1800
BG3_TILES  = $2000          ; 2-bit tiles
OBJ_TILES  = $4000          ; sprite name base (OBSEL bits 0-2 = 2)

temp = $10                  ; direct page

; Points the VRAM port at a word address. X 16-bit.
.macro vram_at address
        ldx #address
        stx VMADDL
.endmacro

.segment "CODE"

Reset:
        native_start
        sep #$20                ; A 8-bit, X/Y 16-bit
        lda #$80
        sta INIDISP             ; forced blank while VRAM is filled

        lda #$01
        sta BGMODE              ; mode 1, 8 x 8 tiles
        lda #>BG1_MAP
        sta BG1SC
        lda #>BG2_MAP
        sta BG2SC
        lda #>BG3_MAP
        sta BG3SC
        stz BG12NBA             ; BG1 and BG2 tiles at word 0
        lda #>BG3_TILES >> 4
        sta BG34NBA
        lda #OBJ_TILES >> 13    ; 8 x 8 and 16 x 16 sprites, name base $4000
        sta OBSEL

        lda #$80
        sta VMAIN               ; step after the high byte
        vram_at BG_TILES
        dma_send $01, VMDATAL, BgTiles, BgTilesEnd - BgTiles
        vram_at BG3_TILES
        dma_send $01, VMDATAL, Bg3Tiles, Bg3TilesEnd - Bg3Tiles
        vram_at OBJ_TILES
        dma_send $01, VMDATAL, BallTop, BallBottom - BallTop
        vram_at OBJ_TILES + $100 ; tiles 16 and 17, the ball's lower half
        dma_send $01, VMDATAL, BallBottom, BallEnd - BallBottom

        jsr FillMaps
        jsr SetColours

        stz OAMADDL
        dma_send $00, OAMDATA, Sprites, SpritesEnd - Sprites

        ; HDMA channel 7: two writes to COLDATA per entry.
        lda #$02
        sta DMAP7
        lda #<COLDATA
        sta BBAD7
        ldx #.loword(Gradient)
        stx A1T7L
        lda #^Gradient
        sta A1B7
        lda #$40                ; green of the fixed colour: 0
        sta COLDATA
        lda #$80
        sta HDMAEN

        stz CGWSEL              ; colour math everywhere, with the fixed colour
        lda #$24
        sta CGADSUB             ; add, on BG3 and the backdrop
        lda #$17
        sta TM                  ; BG1, BG2, BG3 and the sprites on the main screen
        show_and_idle

; The three tile maps, 32 x 32 entries each.
FillMaps:
        php
        rep #$30
        vram_at BG1_MAP         ; rings where (column / 4) and (row / 4) differ in parity
        ldx #$0000
@bg1:
        txa
        lsr a
        lsr a
        sta temp                ; bit 0: column / 4
        txa
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a                   ; bit 0: row / 4
        eor temp
        and #$0001              ; tile 1 (the ring) or tile 0 (blank), palette 0
        sta VMDATAL
        inx
        cpx #$0400
        bne @bg1

        vram_at BG2_MAP
        lda #$0402              ; tile 2 (stripes), palette 1
        jsr FillMap
        vram_at BG3_MAP
        lda #$0801              ; tile 1 (diamond), palette 2
        jsr FillMap
        plp
        rts

; 1024 copies of the entry in A. A and X 16-bit.
FillMap:
        ldx #$0400
@entry:
        sta VMDATAL
        dex
        bne @entry
        rts

; Colours from the table: index, then the 15-bit colour.
SetColours:
        php
        sep #$20
        rep #$10
        ldx #$0000
@colour:
        lda Colours,x
        sta CGADD
        lda Colours+1,x
        sta CGDATA
        lda Colours+2,x
        sta CGDATA
        inx
        inx
        inx
        cpx #ColoursEnd - Colours
        bne @colour
        plp
        rts

Nmi:
        rti

.segment "RODATA"

Colours:
        .byte 0
        .word $0000             ; backdrop: black
        .byte 2
        .word $7FFF             ; ring: white
        .byte 3
        .word $001F             ; ring: red
        .byte 9
        .word $5AD6             ; BG3 palette 2, colour 1: grey
        .byte 11
        .word $7E10             ; BG3 palette 2, colour 3: light blue
        .byte 16 + 4
        .word $03E0             ; BG palette 1, colour 4: green
        .byte 16 + 5
        .word $0160             ; BG palette 1, colour 5: dark green
        .byte 128 + 1
        .word $03FF             ; sprite palette 0, colour 1: yellow
        .byte 128 + 2
        .word $021F             ; sprite palette 0, colour 2: orange
ColoursEnd:

; Fixed colour per 8 lines: blue falls from 31 as red rises from 0.
Gradient:
.repeat 28, i
        .byte 8, $80 | (31 - i), $20 | i
.endrepeat
        .byte 0

; Four large sprites, priority 3, in a row; the others small and below the picture.
Sprites:
.repeat 4, i
        .byte 40 + 48 * i, 100, 0, $30
.endrepeat
.repeat 124
        .byte 0, $F0, 0, 0
.endrepeat
        .byte $AA               ; high table: sprites 0-3 large, x below 256
.repeat 31
        .byte 0
.endrepeat
SpritesEnd:

.segment "TILES"

; 4-bit tiles: rows of planes 0/1, then rows of planes 2/3.
BgTiles:
; 0: blank
.repeat 32
        .byte 0
.endrepeat
; 1: ring, rim colour 2 (plane 1) around fill colour 3 (planes 0 and 1)
        .byte $00, $3C, $3C, $7E, $7E, $FF, $7E, $FF
        .byte $7E, $FF, $7E, $FF, $3C, $7E, $00, $3C
.repeat 16
        .byte 0
.endrepeat
; 2: diagonal stripes, colour 4 (plane 2) beside colour 5 (planes 0 and 2), gaps between
.repeat 8, r
        .byte ($1111 << ((r + 1) & 3)) & $FF, 0
.endrepeat
.repeat 8, r
        .byte (($1111 << (r & 3)) | ($1111 << ((r + 1) & 3))) & $FF, 0
.endrepeat
BgTilesEnd:

; 2-bit tiles: rows of planes 0/1.
Bg3Tiles:
; 0: blank
.repeat 16
        .byte 0
.endrepeat
; 1: diamond of colour 1 (plane 0) around colour 3 (planes 0 and 1)
        .byte $18, $00, $3C, $00, $7E, $18, $FF, $3C
        .byte $FF, $3C, $7E, $18, $3C, $00, $18, $00
Bg3TilesEnd:

; The ball, 16 x 16: colour 1 (plane 0) inside, colour 2 (plane 1) on the rim. `dist` is four
; times the squared distance of a pixel from the centre (7.5, 7.5).
.macro ball_tile tx, ty
  .repeat 8, r
    inside .set 0
    rim .set 0
    .repeat 8, k
      dist .set (16 * tx + 2 * k - 15) * (16 * tx + 2 * k - 15) + (16 * ty + 2 * r - 15) * (16 * ty + 2 * r - 15)
      .if dist < 144
        inside .set inside | ($80 >> k)
      .elseif dist < 225
        rim .set rim | ($80 >> k)
      .endif
    .endrepeat
        .byte inside, rim
  .endrepeat
  .repeat 16
        .byte 0
  .endrepeat
.endmacro

BallTop:                        ; sprite tiles 0 and 1
        ball_tile 0, 0
        ball_tile 1, 0
BallBottom:                     ; sprite tiles 16 and 17
        ball_tile 0, 1
        ball_tile 1, 1
BallEnd:

        cartridge_header "KIVO SUPER FAMICOM 1 ", $20
        cartridge_vectors Nmi, Reset, Nmi

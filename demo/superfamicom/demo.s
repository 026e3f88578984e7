; kivo SUPER FAMICOM demo cartridge.
; Waits for the sound processor's handshake, fills VRAM, the colour memory and the sprite table
; (tiles and colours by DMA, the tile map built in work RAM and then sent by DMA), and turns on
; the NMI. Each NMI scrolls background 1 down; while button A is held it also scrolls it
; sideways and moves the first sprite.
; Assembled twice: LoROM (32 KB) and, with HIROM defined, HiROM (64 KB, tiles in bank $C0).

.p816
.smart +

.include "hardware.inc"

MAP_WORDS = $1000          ; tile map at VRAM word $1000
MAP_BUFFER = $7E2000       ; where the map is built before its DMA

; Direct-page variables (work RAM).
frame   = $10
scrollx = $12
spritex = $14
temp    = $16

.segment "CODE"

Reset:
        native_start
        sta frame
        sta scrollx
        lda #$0040
        sta spritex
        sep #$20
        lda #$80
        sta INIDISP             ; forced blank while VRAM is filled

; The sound processor says $AA/$BB when it is ready, then echoes what we write.
@wait_aa:
        lda APUIO0
        cmp #$AA
        bne @wait_aa
@wait_bb:
        lda APUIO1
        cmp #$BB
        bne @wait_bb
        lda #$CC
        sta APUIO0
@wait_echo:
        cmp APUIO0
        bne @wait_echo

        lda #$01
        sta BGMODE
        lda #>MAP_WORDS
        sta BG1SC
        stz BG12NBA             ; tiles at VRAM word 0

        lda #$80
        sta VMAIN               ; step after the high byte
        ldx #$0000
        stx VMADDL
        dma_send $01, $2118, Tiles, TilesEnd - Tiles

        jsr BuildMap
        ldx #MAP_WORDS
        stx VMADDL
        dma_send $01, $2118, MAP_BUFFER, $0800

        stz CGADD
        jsr CopyPalette
        dma_send $00, $2122, PALETTE_COPY, $0100

        jsr PlaceSprites

        lda #$11
        sta TM                  ; background 1 and the sprites on the main screen
        show_and_idle

; Map entry for tile column c, row r: tile (c + r) & 3, palette (r / 4) & 7.
BuildMap:
        php
        rep #$30
        ldx #$0000
@entry:
        txa
        lsr a                   ; entry number
        pha
        and #$001F
        sta temp                ; column
        pla
        pha
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a                   ; row
        clc
        adc temp
        and #$0003
        sta temp                ; tile
        pla
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        and #$0007              ; palette
        xba
        asl a
        asl a
        ora temp
        sta f:MAP_BUFFER,x
        inx
        inx
        cpx #$0800
        bne @entry
        plp
        rts

PALETTE_COPY = $7E1000

; Palettes go through work RAM by block move, to be sent by DMA from there.
CopyPalette:
        php
        rep #$30
        lda #$00FF              ; 256 bytes
        ldx #.loword(Palette)
        ldy #.loword(PALETTE_COPY)
        phb
        mvn #^Palette, #^PALETTE_COPY
        plb
        plp
        rts

; Eight sprites in a row; the other 120 below the picture.
PlaceSprites:
        php
        sep #$20
        rep #$10
        stz OAMADDL
        ldx #$0000
@sprite:
        cpx #$0008
        bcs @hidden
        txa
        asl a
        asl a
        asl a
        asl a
        asl a
        adc #$10
        sta OAMDATA             ; x
        lda #$60
        sta OAMDATA             ; y
        bra @rest
@hidden:
        stz OAMDATA
        lda #$F0
        sta OAMDATA
@rest:
        stz OAMDATA             ; tile
        stz OAMDATA             ; attributes
        inx
        cpx #$0080
        bne @sprite
        plp
        rts

Nmi:
        rep #$30
        pha
        phx
        phy
        phb
        phd
        lda #$0000
        tcd
        sep #$20
        lda RDNMI               ; acknowledge
        rep #$20
        inc frame
        sep #$20
        lda JOY1L
        bit #$80                ; button A
        beq @scroll
        rep #$20
        inc scrollx
        inc scrollx
        inc spritex
        sep #$20
        stz OAMADDL
        lda spritex
        sta OAMDATA             ; x and y: the port writes in pairs
        lda #$60
        sta OAMDATA
@scroll:
        lda scrollx
        sta BG1HOFS
        lda scrollx+1
        sta BG1HOFS
        lda frame
        sta BG1VOFS
        stz BG1VOFS
        rep #$30
        pld
        plb
        ply
        plx
        pla
        rti

Ignore:
        rti

.segment "RODATA"

; 8 palettes of 16 colours, 5 bits each of red, green, blue.
Palette:
; Red and green step with the colour's low and high two bits, blue with the palette number, so
; neighbouring indices land on different levels of the plug-in's colour cube.
.repeat 8, p
  .repeat 16, c
        .word ((c & 3) * 10) | ((((c >> 2) & 3) * 10) << 5) | ((p * 4 + 3) << 10)
  .endrepeat
.endrepeat

.segment "TILES"

; Four 16-colour tiles: two bit planes pairs per row (planes 0/1, then 2/3).
Tiles:
; 0: solid colour 1
.repeat 8
        .byte $FF, $00
.endrepeat
.repeat 8
        .byte $00, $00
.endrepeat
; 1: checks of colours 2 and 3
.repeat 8, r
  .if r & 1
        .byte $55, $FF
  .else
        .byte $AA, $FF
  .endif
.endrepeat
.repeat 8
        .byte $00, $00
.endrepeat
; 2: frame of colour 4 around colour 13
.repeat 8, r
  .if r = 0 || r = 7
        .byte $00, $00
  .else
        .byte $7E, $00
  .endif
.endrepeat
.repeat 8, r
  .if r = 0 || r = 7
        .byte $FF, $00
  .else
        .byte $FF, $7E
  .endif
.endrepeat
; 3: diagonal stripes of colours 6 and 15
.repeat 8, r
        .byte $FF, ($F0F0 >> (r & 7)) & $FF
.endrepeat
.repeat 8, r
        .byte $FF, ($F0F0 >> (r & 7)) & $FF
.endrepeat
TilesEnd:

.ifdef HIROM
        cartridge_header "KIVO SUPER FAMICOM   ", $21
.else
        cartridge_header "KIVO SUPER FAMICOM   ", $20
.endif
        cartridge_vectors Nmi, Reset, Ignore

; kivo FAMICOM demo: an MMC3 cartridge that shows what the console's picture can do.
;   - title and status text in three attribute colours, over a backdrop
;   - a brick band split off by the sprite-0 hit and scrolled horizontally
;   - a checker band split off by the MMC3 line counter and scrolled the other way
;   - 8x16 sprites: one behind the background, nine on one line
;   - the sound status port (0x4015) shown in hexadecimal
;   - while button A is held: a counter runs, the background font switches to an inverted
;     character bank, and a tone starts (its length counter shows in 0x4015)

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
OAMADDR   = $2003
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
SND_PULSE0_CTRL   = $4000
SND_PULSE0_LENGTH = $4003
OAMDMA    = $4014
SND_STATUS = $4015
PAD1      = $4016

MMC3_COMMAND    = $8000
MMC3_DATA       = $8001
MMC3_MIRRORING  = $A000
MMC3_IRQ_LATCH  = $C001
MMC3_IRQ_RELOAD = $E000
MMC3_IRQ_ENABLE = $E001

CTRL_NMI_TALL = $A0      ; NMI on, 8x16 sprites, background patterns at 0x0000
MASK_SHOW     = $18      ; background and sprites
SPLIT_IRQ_LINE = 160     ; the checker band starts here
FONT_BANK      = 0       ; 2 KB character banks
INVERTED_BANK  = 2
SPRITE_BANK    = 4       ; 1 KB bank at PPU 0x1000
TILE_BRICK     = $40
TILE_CHECKER   = $42

oam = $0200

.segment "HEADER"
    .byte "NES", $1A
    .byte 2              ; 16 KB program banks
    .byte 2              ; 8 KB character banks
    .byte $41            ; mapper 4 (low nibble), vertical mirroring
    .byte $00
    .res 8, 0

.segment "ZEROPAGE"
nmi_done:  .res 1
frame:     .res 1
held:      .res 1
buttons:   .res 1
tone_on:   .res 1
pointer:   .res 2
count:     .res 1

.segment "CHARS"
    .incbin "chr.bin"

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CODE"

reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta nmi_done
    sta frame
    sta held
    sta tone_on
    jsr set_character_banks
    lda #0
    sta MMC3_MIRRORING   ; vertical: name tables A B A B
    bit PPUSTATUS
@vblank1:
    bit PPUSTATUS
    bpl @vblank1
@vblank2:
    bit PPUSTATUS
    bpl @vblank2

    jsr load_palette
    jsr clear_name_tables
    jsr draw_bands
    jsr draw_texts
    jsr load_attributes
    jsr load_sprites

    lda #$01             ; pulse 0 on; constant volume, length counter running
    sta SND_STATUS
    lda #$10
    sta SND_PULSE0_CTRL

    jsr top_of_frame
    lda #MASK_SHOW
    sta PPUMASK
    cli

; Each frame: wait for the NMI, then for the sprite-0 hit, and scroll the band below it.
main:
    lda nmi_done
    beq main
    lda #0
    sta nmi_done
@hit_clear:
    bit PPUSTATUS
    bvs @hit_clear
@hit_set:
    bit PPUSTATUS
    bvc @hit_set
    lda frame
    asl a
    sta PPUSCROLL        ; the status read above left the scroll latch at its first write
    jmp main

nmi:
    pha
    txa
    pha
    tya
    pha
    lda #0
    sta OAMADDR
    lda #>oam
    sta OAMDMA
    jsr read_pad
    jsr follow_button
    jsr draw_numbers
    inc frame
    lda frame
    sta oam+7            ; sprite 1 moves one pixel a frame
    jsr top_of_frame
    lda #SPLIT_IRQ_LINE
    sta MMC3_IRQ_LATCH
    sta MMC3_IRQ_RELOAD
    sta MMC3_IRQ_ENABLE
    lda #1
    sta nmi_done
    pla
    tay
    pla
    tax
    pla
    rti

; The line counter reached the checker band: scroll it the other way and stop the counter.
irq:
    pha
    sta MMC3_IRQ_RELOAD
    bit PPUSTATUS
    lda #0
    sec
    sbc frame
    sta PPUSCROLL
    pla
    rti

; The top band is never scrolled; the splits below change only the horizontal scroll.
top_of_frame:
    bit PPUSTATUS
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #CTRL_NMI_TALL
    sta PPUCTRL
    rts

read_pad:
    lda #1
    sta PAD1
    lda #0
    sta PAD1
    lda PAD1
    and #1
    sta buttons
    rts

; Button A: count the frames it is held, show the inverted font, and start the tone once.
follow_button:
    ldx #FONT_BANK
    lda buttons
    beq @bank
    inc held
    ldx #INVERTED_BANK
    lda tone_on
    bne @bank
    inc tone_on
    lda #$08             ; length index 1: 120 frames
    sta SND_PULSE0_LENGTH
@bank:
    lda #0               ; 2 KB bank at PPU 0x0000
    sta MMC3_COMMAND
    stx MMC3_DATA
    rts

set_character_banks:
    ldx #0
@next:
    stx MMC3_COMMAND
    lda banks,x
    sta MMC3_DATA
    inx
    cpx #6
    bne @next
    rts

load_palette:
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
@next:
    lda palette,x
    sta PPUDATA
    inx
    cpx #32
    bne @next
    rts

clear_name_tables:
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #8               ; 8 x 256 bytes: tables A and B
    ldx #0
    lda #0
@next:
    sta PPUDATA
    inx
    bne @next
    dey
    bne @next
    rts

; Fills `count` rows of 32 tiles with the tile in A at the current PPU address.
fill_rows:
@row:
    ldx #32
@tile:
    sta PPUDATA
    dex
    bne @tile
    dec count
    bne @row
    rts

draw_bands:
    ldx #0
@next:
    lda bands+3,x
    sta count
    lda bands+1,x
    sta PPUADDR
    lda bands,x
    sta PPUADDR
    lda bands+2,x
    stx pointer          ; fill_rows needs X
    jsr fill_rows
    lda pointer
    clc
    adc #4
    tax
    cpx #bands_end-bands
    bne @next
    rts

; Records: address (high, low), ASCII text, 0; a high byte of 0 ends the list.
draw_texts:
    ldx #0
@record:
    lda texts,x
    beq @done
    sta PPUADDR
    inx
    lda texts,x
    sta PPUADDR
    inx
@char:
    lda texts,x
    inx
    cmp #0
    beq @record
    sec
    sbc #$20             ; tiles start at the space character
    sta PPUDATA
    jmp @char
@done:
    rts

load_attributes:
    lda #$23
    jsr attributes_at
    lda #$27
attributes_at:
    sta PPUADDR
    lda #$C0
    sta PPUADDR
    ldx #0
@next:
    lda attributes,x
    sta PPUDATA
    inx
    cpx #64
    bne @next
    rts

load_sprites:
    ldx #0
@copy:
    lda sprites,x
    sta oam,x
    inx
    cpx #sprites_end-sprites
    bne @copy
    lda #$FF             ; the rest below the screen
@hide:
    sta oam,x
    inx
    bne @hide
    rts

; Two hexadecimal numbers on the status lines: 0x4015 and the frames A was held.
draw_numbers:
    lda #$20
    sta PPUADDR
    lda #$71
    sta PPUADDR
    lda SND_STATUS
    jsr put_hex
    lda #$20
    sta PPUADDR
    lda #$B1
    sta PPUADDR
    lda held
put_hex:
    pha
    lsr a
    lsr a
    lsr a
    lsr a
    tax
    lda hex_tiles,x
    sta PPUDATA
    pla
    and #$0F
    tax
    lda hex_tiles,x
    sta PPUDATA
    rts

.segment "RODATA"

banks:     .byte FONT_BANK, FONT_BANK, SPRITE_BANK, SPRITE_BANK, SPRITE_BANK, SPRITE_BANK

hex_tiles: .byte $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $21, $22, $23, $24, $25, $26

palette:
    .byte $0F, $00, $10, $30,  $0F, $07, $16, $27,  $0F, $1A, $2A, $3A,  $0F, $02, $12, $22
    .byte $0F, $28, $38, $30,  $0F, $14, $24, $34,  $0F, $1A, $2A, $3A,  $0F, $11, $21, $31

; address low, address high, tile, rows
bands:
    .byte $00, $21, TILE_BRICK, 12      ; table A rows 8-19
    .byte $00, $25, TILE_BRICK, 12      ; table B rows 8-19
    .byte $80, $22, TILE_CHECKER, 10    ; table A rows 20-29
    .byte $80, $26, TILE_CHECKER, 10    ; table B rows 20-29
bands_end:

texts:
    .byte $20, $27, "KIVO FAMICOM DEMO", 0
    .byte $20, $64, "SOUND 4015 =", 0
    .byte $20, $A4, "A HELD     =", 0
    .byte $21, $69, " SPRITE 0 SPLIT ", 0
    .byte $25, $69, " SCROLLING BAND ", 0
    .byte $21, $EA, " 8X16 SPRITES ", 0
    .byte $23, $09, " MMC3 IRQ SPLIT ", 0
    .byte $27, $09, " CHR BANK BY A! ", 0
    .byte 0

; 16x16 areas: title rows palette 1, sound row 2, button row 3; bricks 1; checkers 3.
attributes:
    .byte $A5, $A5, $A5, $A5, $A5, $A5, $A5, $A5
    .byte $0F, $0F, $0F, $0F, $0F, $0F, $0F, $0F
    .res 24, $55
    .res 24, $FF

; Y, tile, attributes, X. 8x16 tiles: odd numbers take patterns from PPU 0x1000.
sprites:
    .byte 62,  $03, $03, 248     ; sprite 0: the bar whose hit splits the screen
    .byte 96,  $01, $00, 0       ; a ball moving right
    .byte 86,  $01, $21, 168     ; behind the background: shows only beside the text
    .byte 120, $05, $02, 200
    .byte 136, $01, $00, 16      ; nine on one line
    .byte 136, $05, $01, 40
    .byte 136, $01, $02, 64
    .byte 136, $05, $03, 88
    .byte 136, $01, $00, 112
    .byte 136, $05, $01, 136
    .byte 136, $01, $02, 160
    .byte 136, $05, $03, 184
    .byte 136, $01, $80, 208     ; upside down
sprites_end:

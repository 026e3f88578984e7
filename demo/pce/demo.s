; kivo PC-Engine demo card.
;
; A title screen: a checkered background map with two lines of text, a 32x64 sprite, four
; balls and a 32x32 block that sits behind the background (it shows only through the
; checker's colour-0 squares). A raster interrupt at picture line 120 scrolls the lower half
; sideways; the timer interrupt counts ticks and moves the last ball; the vertical-blank
; interrupt reads the pad, and while button I is held the text turns yellow and the big
; sprite stands on the right.
;
; Video RAM: map at 0x0000 (32 x 32), checker tile 0x100, font tiles from 0x120, sprite
; cells from word 0x2000, sprite table at 0x7F00.

.setcpu "HuC6280"

; The video controller's ports sit below 0x100: instructions must use absolute addressing
; (a:) for them, since zero-page operands reach RAM on this processor.
VDC_STATUS = $0000      ; read: status; write: register select
VDC_DATA_LO = $0002
VDC_DATA_HI = $0003
VCE_ADDR_LO = $0402
VCE_ADDR_HI = $0403
VCE_DATA_LO = $0404
VCE_DATA_HI = $0405
TIMER_COUNT = $0C00
TIMER_CONTROL = $0C01
PAD = $1000
IRQ_DISABLE = $1402
IRQ_STATUS = $1403

STATUS_RASTER = $04
STATUS_VBLANK = $20

MAP_WIDTH = 32
CHECKER_TILE = $100
FONT_TILE = $120
SPRITE_TABLE = $7F00
RASTER_LINE = 64 + 120  ; compare value: picture line 120

.zeropage
frame:      .res 1
ticks:      .res 1
held:       .res 1
wave:       .res 1
pointer:    .res 2
row:        .res 1

.code

; VDC register n <- 16-bit value (immediate)
.macro vdc_reg n, value
        st0 #n
        st1 #<(value)
        st2 #>(value)
.endmacro

; VCE colour index <- 9-bit colour (immediate); green bits 8..6, red 5..3, blue 2..0
.macro colour index, value
        lda #<(index)
        sta VCE_ADDR_LO
        lda #>(index)
        sta VCE_ADDR_HI
        lda #<(value)
        sta VCE_DATA_LO
        lda #>(value)
        sta VCE_DATA_HI
.endmacro

reset:
        sei
        csh
        cld
        ldx #$FF
        txs
        lda #$FF
        tam #$01                ; page 0: I/O
        lda #$F8
        tam #$02                ; page 1: RAM (zero page and stack)
        lda #$07
        sta IRQ_DISABLE         ; nothing until the screen is ready
        cla
        ldx #0
@clear: stz <$00,x
        inx
        bne @clear

        vdc_reg 5, $0000        ; display off while video RAM is filled
        vdc_reg 9, $0000        ; 32 x 32 map
        vdc_reg 10, $0202
        vdc_reg 11, $041F       ; 256 pixels wide
        vdc_reg 12, $0F02
        vdc_reg 13, $00F0       ; 240 lines
        vdc_reg 14, $0003
        vdc_reg 7, $0000
        vdc_reg 8, $0000
        vdc_reg 19, SPRITE_TABLE

        jsr load_palette
        jsr load_tiles
        jsr load_map
        jsr load_sprites

        lda #$10                ; timer: about 411 interrupts a second
        sta TIMER_COUNT
        lda #$01
        sta TIMER_CONTROL
        vdc_reg 6, RASTER_LINE
        vdc_reg 5, $00CC        ; background, sprites, raster and vertical-blank interrupts
        lda #$01
        sta IRQ_DISABLE         ; IRQ2 stays off
        cli
@idle:  bra @idle

; ---- Set-up ----

load_palette:
        colour 0, $0042         ; backdrop: dark blue
        colour 2, $0093         ; checker, upper half: purple
        colour 3, $01B6
        colour 17, $01FF        ; text: white
        colour 34, $0098        ; checker, lower half: teal
        colour 256 + 1, $01C0   ; big sprite: green, light green, white
        colour 256 + 2, $0180
        colour 256 + 3, $01FF
        colour 256 + 5, $0100   ; right half of the right cells: darker shades
        colour 256 + 7, $0149
        colour 256 + 16 + 1, $0038  ; balls: red, yellow, cyan, magenta
        colour 256 + 16 + 2, $01FF
        colour 256 + 32 + 1, $01F8
        colour 256 + 32 + 2, $01FF
        colour 256 + 48 + 1, $01C7
        colour 256 + 48 + 2, $01FF
        colour 256 + 64 + 1, $003F
        colour 256 + 64 + 2, $01FF
        colour 256 + 80 + 1, $0030  ; the block behind the background: orange-red
        rts

; Sets the VRAM write address to X:A and selects the data register.
set_write_address:
        st0 #0
        sta a:VDC_DATA_LO
        stx a:VDC_DATA_HI
        st0 #2
        rts

load_tiles:
        lda #<(CHECKER_TILE * 16)
        ldx #>(CHECKER_TILE * 16)
        jsr set_write_address
        tia checker, VDC_DATA_LO, 32
        lda #<(FONT_TILE * 16)
        ldx #>(FONT_TILE * 16)
        jsr set_write_address
        ; Each font glyph is 8 bytes of plane 0: words (row, 0) then 8 empty words for
        ; planes 2 and 3.
        lda #<font
        sta pointer
        lda #>font
        sta pointer + 1
        ldx #0                  ; glyph counter
@glyph: ldy #0
@row:   lda (pointer),y
        sta a:VDC_DATA_LO
        st2 #0
        iny
        cpy #8
        bne @row
        ldy #8
@upper: st1 #0
        st2 #0
        dey
        bne @upper
        lda pointer
        clc
        adc #8
        sta pointer
        bcc @next
        inc pointer + 1
@next:  inx
        cpx #FONT_GLYPHS
        bne @glyph
        rts

; Fills the map with the checker (palette 0 above row 15, palette 2 below), then writes the
; two text lines with palette 1.
load_map:
        lda #0
        ldx #0
        jsr set_write_address
        stz row
@row:   ldy #MAP_WIDTH
        lda row
        cmp #15
        lda #(>CHECKER_TILE)
        bcc @upper
        ora #$20
@upper: ldx #<CHECKER_TILE
@tile:  stx VDC_DATA_LO
        sta a:VDC_DATA_HI
        dey
        bne @tile
        inc row
        lda row
        cmp #32
        bne @row
        lda #<title
        ldx #>title
        ldy #(3 * MAP_WIDTH + 6)
        jsr write_text
        lda #<subtitle
        ldx #>subtitle
        ldy #(5 * MAP_WIDTH + 8)
        jsr write_text
        lda #<lower
        ldx #>lower
        ldy #(24 * MAP_WIDTH + 7 - $300)
        ; map words from 0x300 on need the far form
        jmp write_text_far

; Text at map word Y (< 256) from the zero-terminated string at X:A.
write_text:
        sta pointer
        stx pointer + 1
        tya
        ldx #0
        jsr set_write_address
        bra write_chars
; Text at map word 0x300 + Y.
write_text_far:
        sta pointer
        stx pointer + 1
        tya
        ldx #3
        jsr set_write_address
write_chars:
        ldy #0
@char:  lda (pointer),y
        beq @done
        sec
        sbc #' '
        tax
        lda glyph_of,x          ; glyph number for the character
        clc
        adc #<FONT_TILE
        sta a:VDC_DATA_LO
        lda #(>FONT_TILE) | $10 ; palette 1
        sta a:VDC_DATA_HI
        iny
        bra @char
@done:  rts

; Sprite cells from word 0x2000: the 32x64 figure (8 cells), the ball (1 cell at 0x2200),
; the block (4 cells at 0x2400), all copied by alternating block moves into the data port.
load_sprites:
        lda #$00
        ldx #$20
        jsr set_write_address
        tia figure, VDC_DATA_LO, 1024
        lda #$00
        ldx #$22
        jsr set_write_address
        tia ball, VDC_DATA_LO, 128
        lda #$00
        ldx #$24
        jsr set_write_address
        ldx #4                  ; four solid cells: plane 0 all set, others clear
@cell:  ldy #16
@p0:    st1 #$FF
        st2 #$FF
        dey
        bne @p0
        ldy #48
@rest:  st1 #0
        st2 #0
        dey
        bne @rest
        dex
        bne @cell
        lda #<SPRITE_TABLE
        ldx #>SPRITE_TABLE
        jsr set_write_address
        tia sprites, VDC_DATA_LO, SPRITE_BYTES
        ldy #(64 - SPRITE_COUNT) ; the rest of the table: Y = 0 hides them
@off:   st1 #0
        st2 #0
        st1 #0
        st2 #0
        st1 #0
        st2 #0
        st1 #0
        st2 #0
        dey
        bne @off
        rts

; ---- Interrupts ----

vdc_irq:
        pha
        phx
        lda a:VDC_STATUS          ; reading the status acknowledges it
        tax
        and #STATUS_RASTER
        beq @vblank
        ; Lower half: sideways by the wave, and eight lines further down the map than
        ; it would be (the next line shows map row 128 + 1).
        st0 #7
        lda wave
        sta a:VDC_DATA_LO
        st2 #0
        st0 #8
        st1 #128
        st2 #0
@vblank:
        txa
        and #STATUS_VBLANK
        beq @done
        jsr frame_step
@done:  plx
        pla
        rti

frame_step:
        inc frame
        lda frame
        asl a
        sta wave
        vdc_reg 7, $0000
        vdc_reg 8, $0000
        ; Pad: select low shows the buttons; bit 0 is button I, 0 when held.
        stz PAD
        lda PAD
        eor #$FF
        and #$01
        sta held
        ; Big sprite X (word 1 of entry 0): left, or right while button I is held.
        lda #<(SPRITE_TABLE + 1)
        ldx #>(SPRITE_TABLE + 1)
        jsr set_write_address
        lda held
        beq @left
        st1 #<(32 + 200)
        bra @x
@left:  st1 #<(32 + 16)
@x:     st2 #0
        ; Last ball X follows the timer ticks.
        lda #<(SPRITE_TABLE + 4 * 4 + 1)
        ldx #>(SPRITE_TABLE + 4 * 4 + 1)
        jsr set_write_address
        lda ticks
        lsr a
        clc
        adc #64
        sta a:VDC_DATA_LO
        st2 #0
        ; Text colour: white, or yellow while button I is held.
        lda held
        beq @white
        colour 17, $01F8
        rts
@white: colour 17, $01FF
        rts

timer_irq:
        sta IRQ_STATUS          ; any write acknowledges the timer
        inc ticks
        rti

other_irq:
        rti

; ---- Data ----

.rodata

; Checker tile: 4x4 squares of colour 0 and colour 2 (plane 1), with colour 3 dots.
checker:
        .word $F000, $F000, $F000, $F010, $0F00, $0F00, $0F00, $0F01
        .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000

title:    .asciiz "KIVO PC-ENGINE"
subtitle: .asciiz "HOLD BUTTON I"
lower:    .asciiz "RASTER SPLIT LOWER"

; Characters from ' ' to 'Z' to glyph numbers (0 = blank).
glyph_of:
        ;      sp  !   "   #   $   %   &   '   (   )   *   +   ,   -   .   /
        .byte   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 17,  0,  0
        ;       0   1   2   3   4   5   6   7   8   9   :   ;   <   =   >   ?
        .byte   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0
        ;       @   A   B   C   D   E   F   G   H   I   J   K   L   M   N   O
        .byte   0,  1,  2,  3,  4,  5,  0,  6,  7,  8,  0,  9, 10,  0, 11, 12
        ;       P   Q   R   S   T   U   V   W   X   Y   Z
        .byte  13,  0, 14, 15, 16, 18, 20, 19,  0,  0,  0

; 8x8 glyphs, one byte a row, bit 7 on the left.
font:
        .byte $00, $00, $00, $00, $00, $00, $00, $00  ; 0 blank
        .byte $18, $3C, $66, $66, $7E, $66, $66, $00  ; 1 A
        .byte $7C, $66, $66, $7C, $66, $66, $7C, $00  ; 2 B
        .byte $3C, $66, $60, $60, $60, $66, $3C, $00  ; 3 C
        .byte $78, $6C, $66, $66, $66, $6C, $78, $00  ; 4 D
        .byte $7E, $60, $60, $7C, $60, $60, $7E, $00  ; 5 E
        .byte $3C, $66, $60, $6E, $66, $66, $3E, $00  ; 6 G
        .byte $66, $66, $66, $7E, $66, $66, $66, $00  ; 7 H
        .byte $3C, $18, $18, $18, $18, $18, $3C, $00  ; 8 I
        .byte $66, $6C, $78, $70, $78, $6C, $66, $00  ; 9 K
        .byte $60, $60, $60, $60, $60, $60, $7E, $00  ; 10 L
        .byte $66, $76, $7E, $7E, $6E, $66, $66, $00  ; 11 N
        .byte $3C, $66, $66, $66, $66, $66, $3C, $00  ; 12 O
        .byte $7C, $66, $66, $7C, $60, $60, $60, $00  ; 13 P
        .byte $7C, $66, $66, $7C, $78, $6C, $66, $00  ; 14 R
        .byte $3C, $66, $60, $3C, $06, $66, $3C, $00  ; 15 S
        .byte $7E, $18, $18, $18, $18, $18, $18, $00  ; 16 T
        .byte $00, $00, $00, $7E, $00, $00, $00, $00  ; 17 -
        .byte $66, $66, $66, $66, $66, $66, $3C, $00  ; 18 U
        .byte $63, $63, $6B, $7F, $7F, $77, $63, $00  ; 19 W
        .byte $66, $66, $66, $66, $66, $3C, $18, $00  ; 20 V
FONT_GLYPHS = (* - font) / 8

; The 32x64 figure: eight 16x16 cells (left, right per cell row), 64 words each. Plane 0 is
; set everywhere, plane 1 on a band in each cell, so colours 1 and 3 stripe the figure, and the
; right cells add plane 2 for a second shade.
figure:
.repeat 8, cell
  .repeat 16, r
        .word $FFFF
  .endrepeat
  .repeat 16, r
    .if (r / 4) .mod 2 = 0
        .word $0FF0
    .else
        .word $F00F
    .endif
  .endrepeat
  .repeat 16, r
    .if cell .mod 2 = 1
        .word $00FF
    .else
        .word $0000
    .endif
  .endrepeat
  .repeat 16, r
        .word $0000
  .endrepeat
.endrepeat

; The ball: a disc of colour 1 with a colour-2 highlight.
ball:
        .word $07E0, $1FF8, $3FFC, $7FFE, $7FFE, $FFFF, $FFFF, $FFFF
        .word $FFFF, $FFFF, $FFFF, $7FFE, $7FFE, $3FFC, $1FF8, $07E0
        .word $0000, $0000, $0C00, $1E00, $1E00, $0C00, $0000, $0000
        .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
        .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
        .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
        .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
        .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000

; Sprite table entries: Y + 64, X + 32, pattern (word address / 32), attributes.
; Attributes: bits 0..3 palette, bit 7 in front, bit 8 wide, bits 12..13 tall.
sprites:
        .word 64 + 120, 32 + 16,  $2000 / 32, $2180  ; 0: 32x64 figure, in front
        .word 64 + 40,  32 + 200, $2200 / 32, $0081  ; 1: red ball
        .word 64 + 150, 32 + 120, $2200 / 32, $0082  ; 2: yellow ball
        .word 64 + 190, 32 + 220, $2200 / 32, $0083  ; 3: cyan ball
        .word 64 + 96,  32 + 64,  $2200 / 32, $0084  ; 4: magenta ball, moved by the timer
        .word 64 + 60,  32 + 100, $2400 / 32, $1105  ; 5: 32x32 block behind the background
SPRITE_BYTES = * - sprites
SPRITE_COUNT = SPRITE_BYTES / 8

.segment "VECTORS"
        .word other_irq         ; 0xFFF6 IRQ2 and BRK
        .word vdc_irq           ; 0xFFF8 video
        .word timer_irq         ; 0xFFFA timer
        .word other_irq         ; 0xFFFC NMI
        .word reset             ; 0xFFFE reset

; A scroll split through 0x2006 and 0x2005: the top shows table A from (0, 0); after sprite 0's
; hit on line 80 the program writes 0x2006, 0x2005, 0x2005, 0x2006 so that the lines below
; continue from table B at X = 20, Y = 37 (0x2006 sets coarse Y and the table, 0x2005 fine Y).
MAPPER = 0
.include "common.inc"

SPLIT_X = 20
SPLIT_Y = 37

main:
    lda #$20
    jsr fill_diagonal
    lda #$24
    ldy #TILE_STRIPES
    jsr fill_table
    lda #$24             ; rows 4-7 of table B: the halves tile, to show the vertical scroll
    sta PPUADDR
    lda #$80
    sta PPUADDR
    lda #TILE_HALVES
    ldx #128
:   sta PPUDATA
    dex
    bne :-
    lda #79
    sta oam
    lda #TILE_THREE
    sta oam + 1
    lda #0
    sta oam + 2
    lda #200
    sta oam + 3
    jsr begin
@frame:
    jsr wait_hit
    lda #$04             ; table B
    sta PPUADDR
    lda #SPLIT_Y
    sta PPUSCROLL
    lda #SPLIT_X
    sta PPUSCROLL
    lda #<(((SPLIT_Y & $F8) << 2) | (SPLIT_X >> 3))
    sta PPUADDR
    jmp @frame

on_nmi:
    frame_start $80, $1E
    rts

irq:
    rti

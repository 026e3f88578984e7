; The 0x2007 read buffer, shown as rows of bits. Table B holds 0xA5 0x5A at 0x2400 and 0xC3 lies
; at 0x2F01, under palette entry 1 (0x16). Reading 0x2400 three times gives the old buffer, then
; 0xA5 (row 4), then 0x5A (row 6); reading 0x3F01 gives 0x16 at once (row 8) and loads the
; buffer with 0xC3, which the next read of 0x2400 returns (row 10).
MAPPER = 0
.include "common.inc"

.segment "ZEROPAGE"
reads: .res 4

.segment "CODE"
main:
    lda #$20
    ldy #TILE_BLANK
    jsr fill_table
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #$A5
    sta PPUDATA
    lda #$5A
    sta PPUDATA
    lda #$2F
    sta PPUADDR
    lda #$01
    sta PPUADDR
    lda #$C3
    sta PPUDATA
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda PPUDATA
    lda PPUDATA
    sta reads
    lda PPUDATA
    sta reads + 1
    lda #$3F
    sta PPUADDR
    lda #$01
    sta PPUADDR
    lda PPUDATA
    sta reads + 2
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda PPUDATA
    sta reads + 3
    show_row 4, reads
    show_row 6, reads + 1
    show_row 8, reads + 2
    show_row 10, reads + 3
    jsr begin
:   jmp :-

on_nmi:
    frame_start $80, $0A
    rts

irq:
    rti

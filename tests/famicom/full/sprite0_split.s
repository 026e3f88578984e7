; The status-bar split: the top 64 lines stay still; after sprite 0's hit on line 64 the
; program writes a horizontal scroll of three pixels a frame, so the field below moves and the
; picture also shows which frame it is.
MAPPER = 0
.include "common.inc"

main:
    lda #$20
    jsr fill_diagonal
    lda #$24
    jsr fill_diagonal
    lda #63
    sta oam
    lda #TILE_THREE
    sta oam + 1
    lda #0
    sta oam + 2
    lda #16
    sta oam + 3
    jsr begin
@frame:
    jsr wait_hit
    lda frame
    asl a
    adc frame
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    jmp @frame

on_nmi:
    frame_start $80, $1E
    rts

irq:
    rti

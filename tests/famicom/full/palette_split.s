; Mid-frame palette: the background is colour 1 everywhere. After sprite 0's hit on line 100
; the program turns rendering off, points v at palette entry 2 (the screen shows that entry
; while rendering is off), rewrites entry 1 and points v at it, then points v back at table A
; and turns rendering on again: the lines below show the new colour 1.
MAPPER = 0
.include "common.inc"

main:
    lda #$20
    ldy #TILE_ONE
    jsr fill_table
    lda #99              ; sprite 0: a solid tile at (128, 100)
    sta oam
    lda #TILE_THREE
    sta oam + 1
    lda #0
    sta oam + 2
    lda #128
    sta oam + 3
    jsr begin
@frame:
    jsr wait_hit
    lda #0
    sta PPUMASK
    lda #$3F
    sta PPUADDR
    lda #$02
    sta PPUADDR
    ldx #200             ; about 9 lines showing entry 2
:   dex
    bne :-
    lda #$3F
    sta PPUADDR
    lda #$01
    sta PPUADDR
    lda #$2A
    sta PPUDATA
    lda #$3F
    sta PPUADDR
    lda #$01
    sta PPUADDR
    ldx #200             ; about 9 lines showing the new entry 1
:   dex
    bne :-
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #$1E
    sta PPUMASK
    jmp @frame

on_nmi:
    lda #$3F             ; entry 1 back to red for the top of the frame
    sta PPUADDR
    lda #$01
    sta PPUADDR
    lda #$16
    sta PPUDATA
    frame_start $80, $1E
    rts

irq:
    rti

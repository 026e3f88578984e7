; An MMC3 IRQ split: the line counter (reload value 119, sprites from 0x1000 so that A12 rises
; once a line) interrupts near line 120; the handler acknowledges it and scrolls the lines
; below 40 pixels to the right.
MAPPER = 4
.include "common.inc"

main:
    ldx #0               ; character banks 0-7 in order; program bank 0 at 0x8000
:   stx $8000
    lda banks, x
    sta $8001
    inx
    cpx #8
    bne :-
    lda #$20
    jsr fill_diagonal
    lda #$24
    jsr fill_diagonal
    jsr begin
    cli
@frame:
    jsr wait_frame
    jmp @frame

on_nmi:
    frame_start $88, $1E
    lda #119
    sta $C000
    sta $C001
    sta $E000
    sta $E001
    rts

irq:
    pha
    sta $E000
    bit PPUSTATUS
    lda #40
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    pla
    rti

.segment "RODATA"
banks:
    .byte 0, 2, 4, 5, 6, 7, 0, 1

; The status byte as the processor pushes it, shown as rows of bits: PHP with N, I and C set
; (row 4: 0xB5, bits 5 and 4 set), BRK with the same flags (row 6: 0xB5) and the NMI's entry
; (row 8: 0xA5 or so, bit 5 set and B clear; the flags are the main loop's).
MAPPER = 0
.include "common.inc"

.segment "ZEROPAGE"
pushed: .res 3

.segment "CODE"
main:
    lda #$20
    ldy #TILE_BLANK
    jsr fill_table
    lda #$80
    sec
    php
    pla
    sta pushed
    lda #$80
    sec
    brk
    nop
    jsr begin
    lda #$80             ; the NMI lands in this loop: N set, C set, I set
    sec
:   lda nmi_seen
    bpl :-

on_nmi:
    tsx                  ; the entry's byte lies above the three saved registers and the return
    lda $0106, x
    sta pushed + 2
    show_row 4, pushed
    show_row 6, pushed + 1
    show_row 8, pushed + 2
    frame_start $80, $0A
    rts

; BRK: the byte it pushed is on top of the stack.
irq:
    pha
    tsx
    lda $0102, x
    sta pushed + 1
    pla
    rti

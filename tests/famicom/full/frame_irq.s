; The sound unit's interrupts, shown as rows of bits. The frame counter runs in 4-step mode with
; its IRQ on; the handler reads 0x4015 (row 4: bit 6, the frame IRQ, set), which acknowledges
; it, and counts the interrupts (row 6). The NMI reads 0x4015 too (row 8: bit 6 clear). A
; sample of 17 bytes at the fastest rate plays once at the start with its IRQ on: the handler's
; first read shows bit 7 (row 10), and the sample's end clears bit 4.
MAPPER = 0
.include "common.inc"

.segment "ZEROPAGE"
irq_status: .res 1
irq_count:  .res 1
nmi_status: .res 1
dmc_status: .res 1

.segment "CODE"
main:
    lda #$20
    ldy #TILE_BLANK
    jsr fill_table
    lda #0
    sta irq_count
    sta dmc_status
    lda #$8F             ; sample IRQ on, rate 15
    sta $4010
    lda #0
    sta $4012
    lda #1               ; 17 bytes
    sta $4013
    lda #$10
    sta APUSTATUS
    lda #$00             ; 4-step mode, frame IRQ on
    sta FRAMECTR
    jsr begin
    cli
:   jmp :-

on_nmi:
    lda APUSTATUS
    sta nmi_status
    show_row 4, irq_status
    show_row 6, irq_count
    show_row 8, nmi_status
    show_row 10, dmc_status
    frame_start $80, $0A
    rts

irq:
    pha
    lda APUSTATUS
    bpl @frame
    sta dmc_status
    lda #0               ; the sample's IRQ is acknowledged by a write
    sta APUSTATUS
    pla
    rti
@frame:
    sta irq_status
    inc irq_count
    pla
    rti

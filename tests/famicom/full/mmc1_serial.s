; The MMC1's serial port under a read-modify-write: INC on a ROM byte of 0xFF writes 0xFF (bit 7
; resets the port) and then 0x00 on the next cycle, which the chip ignores. The program then
; selects 8 KB character mode and writes 4 to the character register, which in that mode means
; 8 KB bank 2 (bit 0 is ignored): tile 1 there is colour 3, in banks 0, 1 and 3 colour 1, 2, 1.
MAPPER = 1
CHR_BANKS = 4
.include "common.inc"

.segment "CHARS"
.repeat 2
    .res 16, 0
    .res 8, $00          ; bank 1, tile 1: colour 2
    .res 8, $FF
    .res $1000 - 32, 0
.endrepeat
.repeat 2
    .res 16, 0
    .res 16, $FF         ; bank 2, tile 1: colour 3
    .res $1000 - 32, 0
.endrepeat
.repeat 2
    .res 16, 0
    .res 8, $FF          ; bank 3, tile 1: colour 1
    .res 8, $00
    .res $1000 - 32, 0
.endrepeat

.segment "RODATA"
all_ones: .byte $FF

.segment "CODE"
; Writes the five low bits of A to the register at 0x8000 + X x 0x2000 (X = 0 or 1 here).
serial:
    ldy #5
:   cpx #0
    bne @character
    sta $8000
    jmp @next
@character:
    sta $A000
@next:
    lsr a
    dey
    bne :-
    rts

main:
    inc all_ones         ; resets the serial port, as games do
    lda #$0E             ; control: 8 KB character mode, fixed last program bank, vertical
    ldx #0
    jsr serial
    lda #4               ; character bank: 8 KB bank 2
    ldx #1
    jsr serial
    lda #$20
    ldy #TILE_ONE
    jsr fill_table
    jsr begin
:   jmp :-

on_nmi:
    frame_start $80, $0A
    rts

irq:
    rti

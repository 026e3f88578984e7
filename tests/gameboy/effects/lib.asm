; Shared by the effect cartridges: the interrupt vectors (each cartridge defines VBlankIrq,
; StatIrq and TimerIrq).
include "../../../demo/gameboy/hardware.asm"

    org $0040
    jp VBlankIrq
    org $0048
    jp StatIrq
    org $0050
    jp TimerIrq


; The cartridge header's start: a jump over it to Start at 0x150.
    org $0100
    nop
    jp Start
    org $0150

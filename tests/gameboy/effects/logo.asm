; Never touches video RAM: the picture is what the boot program left there, the header's logo.
    org $0100
    nop
    jp $0150
    org $0104
    db $F0, $0F, $AA, $55, $CC, $33, $FF, $81, $81, $FF, $3C, $C3, $18, $E7, $66, $99
    db $01, $23, $45, $67, $89, $AB, $CD, $EF, $FE, $DC, $BA, $98, $76, $54, $32, $10
    db $00, $FF, $0F, $F0, $5A, $A5, $C3, $3C, $E7, $18, $99, $66, $24, $42, $81, $7E
    org $0134
    db "LOGO"
    org $0150
    di
.loop:
    jr .loop

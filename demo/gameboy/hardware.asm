; Register addresses of the GAMEBOY's I/O page, used with ldh (only the low byte counts).
rP1     equ $FF00
rSB     equ $FF01
rDIV    equ $FF04
rIF     equ $FF0F
rLCDC   equ $FF40
rSTAT   equ $FF41
rSCY    equ $FF42
rSCX    equ $FF43
rLY     equ $FF44
rLYC    equ $FF45
rDMA    equ $FF46
rBGP    equ $FF47
rOBP0   equ $FF48
rOBP1   equ $FF49
rWY     equ $FF4A
rWX     equ $FF4B
rVBK    equ $FF4F
rHDMA1  equ $FF51
rHDMA2  equ $FF52
rHDMA3  equ $FF53
rHDMA4  equ $FF54
rHDMA5  equ $FF55
rBCPS   equ $FF68
rBCPD   equ $FF69
rOCPS   equ $FF6A
rOCPD   equ $FF6B
rIE     equ $FFFF

; LCDC bits
LCD_ON        equ $80
WINDOW_9C00   equ $40
WINDOW_ON     equ $20
TILES_8000    equ $10
BG_9C00       equ $08
OBJ_TALL      equ $04
OBJ_ON        equ $02
BG_ON         equ $01

STAT_LYC_IRQ  equ $40
IRQ_VBLANK    equ $01
IRQ_STAT      equ $02

MAP0          equ $9800
MAP1          equ $9C00
OAM           equ $FE00
FRAMES        equ $C000   ; frame counter kept by the vertical-blank handler

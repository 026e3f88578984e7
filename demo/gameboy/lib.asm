; Routines every demo shares. Registers named in a routine's comment are its arguments; all
; of them may be changed.

; Copy: bc bytes from hl to de.
Copy:
    ld a, (hl+)
    ld (de), a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, Copy
    ret

; Fill: bc bytes at hl with e.
Fill:
    ld a, e
    ld (hl+), a
    dec bc
    ld a, b
    or c
    jr nz, Fill
    ret

; MapCells: a 32 x 32 map at hl, each byte the value in a that the routine at bc returns for
; row d and column e. The routine may change every register but d and e.
MapCells:
    ld d, 0
.row:
    ld e, 0
.column:
    push hl
    push bc
    call .cell
    pop bc
    pop hl
    ld (hl+), a
    inc e
    ld a, e
    cp 32
    jr nz, .column
    inc d
    ld a, d
    cp 32
    jr nz, .row
    ret
.cell:
    ld h, b
    ld l, c
    jp hl

; StripedMap: a map at hl in diagonal bands of the four background tiles 1..4.
StripedMap:
    ld bc, StripedCell
    jr MapCells
StripedCell:
    ld a, d
    add a, e
    srl a
    and 3
    inc a
    ret

; LoadObjects: every object off the screen, then bc bytes of object entries from hl.
LoadObjects:
    push hl
    push bc
    ld hl, OAM
    ld bc, 160
    ld e, 0
    call Fill
    pop bc
    pop hl
    ld de, OAM
    jr Copy

; ButtonA: zero flag clear while button A is held.
ButtonA:
    ld a, $10               ; select the button group
    ldh (rP1), a
    ldh a, (rP1)
    cpl
    and $01
    ret

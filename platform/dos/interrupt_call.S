// INT 10h, 21h and 33h for the thin calls (dos_registers.h). The argument,
// a pointer to the register record, comes in EAX (-mregparm=3); the record
// lies in the data segment, which is also the stack segment, so it is
// reached through EBP (SS-relative) while DS holds what the call wants.
//
// The BIOS, DOS and drivers change what they like, AL included (INT 21h/09h,
// INT 10h), and some real ones do not keep the upper halves of the 32-bit
// registers, on which the compiled code relies: everything is saved and put
// back here.
        .code16
        .text

        .set reg_ax, 0
        .set reg_bx, 2
        .set reg_cx, 4
        .set reg_dx, 6
        .set reg_si, 8
        .set reg_di, 10
        .set reg_ds, 12
        .set reg_es, 14
        .set reg_flags, 16

.macro interrupt_call name, vector
        .globl \name
        .type \name, @function
\name:
        pushal
        pushw %ds
        pushw %es
        movl %eax, %ebp
        movw reg_ds(%ebp), %ax
        testw %ax, %ax
        jnz 1f
        movw %ss, %ax
1:      movw %ax, %ds
        movw reg_es(%ebp), %ax
        testw %ax, %ax
        jnz 2f
        movw %ss, %ax
2:      movw %ax, %es
        movw reg_bx(%ebp), %bx
        movw reg_cx(%ebp), %cx
        movw reg_dx(%ebp), %dx
        movw reg_si(%ebp), %si
        movw reg_di(%ebp), %di
        movw reg_ax(%ebp), %ax
        pushl %ebp
        int $\vector
        popl %ebp
        pushfw
        popw reg_flags(%ebp)
        movw %ax, reg_ax(%ebp)
        movw %bx, reg_bx(%ebp)
        movw %cx, reg_cx(%ebp)
        movw %dx, reg_dx(%ebp)
        movw %si, reg_si(%ebp)
        movw %di, reg_di(%ebp)
        movw %ds, reg_ds(%ebp)
        movw %es, reg_es(%ebp)
        popw %es
        popw %ds
        popal
        cld
        retl
        .size \name, . - \name
.endm

        interrupt_call dos_int10, 0x10
        interrupt_call dos_int21, 0x21
        interrupt_call dos_int33, 0x33

        .section .note.GNU-stack,"",@progbits

// The program's entry, as DOS starts an MZ program: CS:IP and SS:SP from the
// header (CS the first paragraph of the load image, SS the data segment,
// SP the top of the stack), DS and ES the PSP.
//
// Set up what the compiled code assumes: DS = ES = SS, the upper half of ESP
// zero (it addresses the stack as ESP), the direction flag clear, .bss
// zeroed; then the static constructors and dos_main. The data segment's
// value is also kept in the code segment for the interrupt entry, which
// finds nothing else when it is entered.
        .code16
        .section .text.dos_start, "ax", @progbits
        .globl dos_start
        .type dos_start, @function
dos_start:
        cld
        movw %es, %bx
        movw %ss, %ax
        movw %ax, %ds
        movw %ax, %es
        movzwl %sp, %esp
        movw %ax, %cs:dos_data_segment_in_code

        xorb %al, %al
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        rep stosb

        movw %bx, dos_psp_segment

        movw $__init_array_start, %si
1:      cmpw $__init_array_end, %si
        jae 2f
        calll *(%si)
        addw $4, %si
        jmp 1b

2:      calll dos_main
        movw $0x4CFF, %ax
        int $0x21
        .size dos_start, . - dos_start

// In the code segment: the only place the interrupt entry can read before
// it has a data segment.
        .globl dos_data_segment_in_code
dos_data_segment_in_code:
        .word 0

        .section .bss
        .globl dos_psp_segment
        .balign 2
dos_psp_segment:
        .skip 2

        .section .note.GNU-stack,"",@progbits

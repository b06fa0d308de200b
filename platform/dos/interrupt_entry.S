// The entry of the program's interrupt handler (the timer's), as the vector
// table names it (platform::handler_address).
//
// The hardware enters it with interrupts disabled and the interrupted code's
// FLAGS, CS and IP on whatever stack it was using (the program's, DOS's or
// the BIOS's). The entry saves every 32-bit and segment register there,
// switches to a stack of its own in the data segment, loads DS and ES and
// calls the handler (dos_program_handler, a plain C++ function).
//
// The handler enables interrupts early, so on a slow machine the next timer
// interrupt can come before it has returned. The entry does not run it a
// second time on top of itself: it notes the interrupt and returns at once,
// leaving it unacknowledged at the 8259 (which holds back further timer
// interrupts meanwhile); when the running call has returned, the handler is
// called once more for it, and that call's end-of-interrupt acknowledges it.
// So every interrupt is served, one call at a time, each with its own EOI.
//
// A handler that asked to pass the interrupt on (dos_chain_requested, set
// by platform::chain_interrupt) ends with the registers restored and a far
// jump to the previous handler, which then returns to the interrupted code
// itself.
        .code16
        .text
        .globl dos_interrupt_entry
        .type dos_interrupt_entry, @function
dos_interrupt_entry:
        cmpb $0, %cs:busy
        jne .Lnested
        movb $1, %cs:busy
        pushal
        pushw %ds
        pushw %es
        pushw %fs
        pushw %gs
        movw %ss, %cs:interrupted_ss
        movl %esp, %cs:interrupted_esp
        movw %cs:dos_data_segment_in_code, %ax
        movw %ax, %ss
        movl $dos_handler_stack_top, %esp
        movw %ax, %ds
        movw %ax, %es
        cld
.Lcall:
        calll *dos_program_handler
        cli
        cmpb $0, %cs:pending
        je .Lserved
        decb %cs:pending
        jmp .Lcall
.Lserved:
        movl dos_chain_target, %eax
        movl %eax, %cs:chain_target
        movb dos_chain_requested, %al
        movb %al, %cs:chain_now
        movb $0, dos_chain_requested
        movw %cs:interrupted_ss, %ss
        movl %cs:interrupted_esp, %esp
        popw %gs
        popw %fs
        popw %es
        popw %ds
        popal
        movb $0, %cs:busy
        cmpb $0, %cs:chain_now
        jne .Lchain
        iret
.Lchain:
        ljmp *%cs:chain_target
.Lnested:
        incb %cs:pending
        iret
        .size dos_interrupt_entry, . - dos_interrupt_entry

// Reached through CS before a data segment is loaded, and after the
// interrupted code's DS is back.
        .balign 4
interrupted_esp:
        .long 0
chain_target:                   // offset, then segment
        .long 0
interrupted_ss:
        .word 0
busy:
        .byte 0
pending:
        .byte 0
chain_now:
        .byte 0

        .section .bss
        .balign 16
        .globl dos_handler_stack_top
dos_handler_stack:
        .skip 1024
dos_handler_stack_top:

        .section .note.GNU-stack,"",@progbits

// The shared half of the program's entry points into libraries it loads on first use (see
// lazy_entry.h): save the caller's argument registers, bind the entry, restore them and jump.

#include "lazy_entry.h"


        .text

// Saves the argument registers (and %rax, the vector-register count of a variadic call), asks
// the binder for the address in the entry %r11 points at, restores everything and jumps there.
        .p2align 4
        .globl  lazy_link_bind_and_jump
        .hidden lazy_link_bind_and_jump
        .type   lazy_link_bind_and_jump, @function
lazy_link_bind_and_jump:
        .cfi_startproc
        pushq   %rbp
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset %rbp, 0
        movq    %rsp, %rbp
        .cfi_def_cfa_register %rbp
        pushq   %rdi
        pushq   %rsi
        pushq   %rdx
        pushq   %rcx
        pushq   %r8
        pushq   %r9
        pushq   %rax
        pushq   %r11
        subq    $128, %rsp
        movaps  %xmm0, 0(%rsp)
        movaps  %xmm1, 16(%rsp)
        movaps  %xmm2, 32(%rsp)
        movaps  %xmm3, 48(%rsp)
        movaps  %xmm4, 64(%rsp)
        movaps  %xmm5, 80(%rsp)
        movaps  %xmm6, 96(%rsp)
        movaps  %xmm7, 112(%rsp)
        movq    %r11, %rdi
        call    lazy_link_bind
        movaps  0(%rsp), %xmm0
        movaps  16(%rsp), %xmm1
        movaps  32(%rsp), %xmm2
        movaps  48(%rsp), %xmm3
        movaps  64(%rsp), %xmm4
        movaps  80(%rsp), %xmm5
        movaps  96(%rsp), %xmm6
        movaps  112(%rsp), %xmm7
        addq    $128, %rsp
        popq    %r11
        popq    %rax
        popq    %r9
        popq    %r8
        popq    %rcx
        popq    %rdx
        popq    %rsi
        popq    %rdi
        popq    %rbp
        .cfi_def_cfa %rsp, 8
        .cfi_restore %rbp
        jmpq    *(%r11)
        .cfi_endproc
        .size   lazy_link_bind_and_jump, . - lazy_link_bind_and_jump


        .section .note.GNU-stack, "", @progbits

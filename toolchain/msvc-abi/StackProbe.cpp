// __chkstk: the compiler calls it before a function claims more than a page of stack, with
// the size in rax. It touches each page from the current top downwards, so that the guard
// page below the committed stack is hit in order and the stack grows page by page; rsp is
// left as it was. Microsoft's runtime library supplies it there; nothing here does.
asm(R"(
    .text
    .globl __chkstk
    .p2align 4
__chkstk:
    pushq %rcx
    pushq %rax
    leaq 24(%rsp), %rcx
    cmpq $0x1000, %rax
    jb 2f
1:
    subq $0x1000, %rcx
    testq %rcx, (%rcx)
    subq $0x1000, %rax
    cmpq $0x1000, %rax
    ja 1b
2:
    subq %rax, %rcx
    testq %rcx, (%rcx)
    popq %rax
    popq %rcx
    retq
)");

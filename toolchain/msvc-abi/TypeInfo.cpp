// The compiler's type descriptors begin with a pointer to the table of std::type_info;
// Microsoft's runtime library defines that table, the C runtime here does not. dynamic_cast
// (vcruntime140's __RTDynamicCast) compares descriptors by their names and never calls
// through the table, and no code here destroys a type_info, so one empty slot suffices.
extern "C" const void* const zyl_type_info_table[1] __asm__("??_7type_info@@6B@");
extern "C" const void* const zyl_type_info_table[1] = {nullptr};

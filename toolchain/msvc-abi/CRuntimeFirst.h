// Included ahead of every source of the msvc-ABI build. libstdc++'s configuration switches
// mingw-w64's own printf family on, which exists only in mingw-w64's static runtime; with
// the C headers read first, printf and its relatives are the Universal C Runtime's.
#pragma once
#pragma clang system_header

#include <stdio.h>
#include <wchar.h>

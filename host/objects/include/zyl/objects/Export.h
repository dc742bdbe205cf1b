#pragma once

#include "zyl/objects/Requirements.h"

// Symbols of the object-model library: exported when it is built, imported by everyone else.
// Linux builds hide everything by default, so only what carries this macro is visible.
#if defined(_WIN32)
#if defined(ZYL_OBJECTS_BUILD)
#define ZYL_OBJECTS_API __declspec(dllexport)
#else
#define ZYL_OBJECTS_API __declspec(dllimport)
#endif
#else
#define ZYL_OBJECTS_API __attribute__((visibility("default")))
#endif

#pragma once

// Symbols of the text library: exported when it is built, imported by everyone else.
#if defined(_WIN32)
#if defined(ZYL_TEXT_BUILD)
#define ZYL_TEXT_API __declspec(dllexport)
#else
#define ZYL_TEXT_API __declspec(dllimport)
#endif
#else
#define ZYL_TEXT_API __attribute__((visibility("default")))
#endif

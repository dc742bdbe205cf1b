/*
 * Marks the library's public names: exported in its own Windows build, imported by its users
 * there, default visibility elsewhere.
 */
#pragma once

#if defined(_WIN32)
#if defined(ZYL_FILEHANDLER_BUILD)
#define ZYL_FILEHANDLER_API __declspec(dllexport)
#else
#define ZYL_FILEHANDLER_API __declspec(dllimport)
#endif
#else
#define ZYL_FILEHANDLER_API __attribute__((visibility("default")))
#endif

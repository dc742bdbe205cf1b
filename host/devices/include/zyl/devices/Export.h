/*
 * Marks the device library's public symbols for export or import.
 */
#pragma once

#if defined(_WIN32)
#if defined(ZYL_DEVICES_BUILD)
#define ZYL_DEVICES_API __declspec(dllexport)
#else
#define ZYL_DEVICES_API __declspec(dllimport)
#endif
#else
/* Still exported under -fvisibility=hidden. */
#define ZYL_DEVICES_API __attribute__((visibility("default")))
#endif

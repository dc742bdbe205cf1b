#pragma once

// The one door to the operating system. Everything above this folder calls these functions
// and is written once; platform/win32 and platform/posix implement them.
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Module.h"
#include "zyl/platform/Search.h"
#include "zyl/platform/Streams.h"
#include "zyl/platform/Text.h"
#include "zyl/platform/WideText.h"

#pragma once

// The host's device library: the file-service interfaces and Sys.
#include "zyl/devices/Export.h"
#include "zyl/devices/IBinaryIOHandler.h"
#include "zyl/devices/IFileHandler.h"
#include "zyl/devices/Sys.h"

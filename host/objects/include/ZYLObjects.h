#pragma once

// The host's object-model library: strings, lists, the host heap, the class factory and the
// file helpers of ZYL::OS.
#include "zyl/objects/ArrayList.h"
#include "zyl/objects/Export.h"
#include "zyl/objects/HeapOperators.h"
#include "zyl/objects/Interfaces.h"
#include "zyl/objects/KString.h"
#include "zyl/objects/OSFiles.h"
#include "zyl/objects/ObjModel.h"

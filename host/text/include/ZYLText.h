#pragma once

// Conversions between a host's text and KString: the system's own text (the names that the
// command line, a directory listing or a file dialog give, and that the system's calls take)
// and UTF-8 (text in files, on the network, in a user interface).
#include "zyl/text/Conversions.h"
#include "zyl/text/Export.h"
#include "zyl/text/OwnedText.h"

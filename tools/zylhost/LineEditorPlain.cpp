// The shell on a terminal without a line editor (the Windows console edits a line itself):
// a prompt, then the line as it comes.
#include <cstdio>

#include "LineInput.h"

namespace zylhost {

void StartLineEditor() {}

void EndLineEditor() {}

bool ReadEditedLine(const char* prompt, std::string& line, bool& holdsNul) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    return ReadRawLine(line, holdsNul);
}

} // namespace zylhost

// The shell's line editing on a terminal, with libedit (BSD-licensed): a prompt, the usual
// keys, and a history of the lines given.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <editline/readline.h>

#include "LineInput.h"

namespace zylhost {

void StartLineEditor() {
    using_history();
}

void EndLineEditor() {
    clear_history();
}

bool ReadEditedLine(const char* prompt, std::string& line, bool& holdsNul) {
    char* read = readline(prompt);
    if (!read)
        return false;
    // The editor hands over a C string: a NUL typed into it ends the line there.
    holdsNul = false;
    line = read;
    if (*read)
        add_history(read);
    std::free(read);
    return true;
}

} // namespace zylhost

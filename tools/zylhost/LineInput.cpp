/*
 * Reads the shell's lines from an edited or a raw source, chosen once: the constructor tests
 * whether standard input is a terminal, and that flag picks the reader and pairs the editor's
 * start with its end.
 */
#include "LineInput.h"

#include <cstdio>

#include "zyl/platform/Console.h"

namespace zylhost {

LineInput::LineInput()
    : mInteractive(zyl::platform::IsTerminal(zyl::platform::StandardStream::Input)) {
    if (mInteractive)
        StartLineEditor();
}

LineInput::~LineInput() {
    if (mInteractive)
        EndLineEditor();
}

bool LineInput::Read(std::string& line, bool& holdsNul) {
    if (mInteractive)
        return ReadEditedLine("zylhost> ", line, holdsNul);
    return ReadRawLine(line, holdsNul);
}

bool ReadRawLine(std::string& line, bool& holdsNul) {
    line.clear();
    holdsNul = false;
    int byte;
    bool any = false;
    while ((byte = std::getchar()) != EOF) {
        // Set before the break, so an empty line gives true with empty text; only an immediate end
        // of input gives false.
        any = true;
        if (byte == '\n')
            break;
        holdsNul = holdsNul || byte == 0;
        line += static_cast<char>(byte);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

} // namespace zylhost

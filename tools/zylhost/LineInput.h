#pragma once

#include <string>

namespace zylhost {

// Reads the shell's lines from standard input. On a terminal it prompts and, where the
// build has a line editor, edits the line and keeps a history; otherwise it reads the bytes
// as they come, so that a NUL byte inside a line is seen and not taken for its end.
class LineInput {
public:
    LineInput();
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;
    ~LineInput();

    // The next line without its line break; false at the end of the input. holdsNul tells
    // whether the line held a NUL byte.
    bool Read(std::string& line, bool& holdsNul);
    bool Interactive() const { return mInteractive; }

private:
    bool mInteractive;
};

// The line editor's part: prompts and reads one edited line from the terminal. False at the
// end of the input. LineEditor.cpp has it with libedit; LineEditorPlain.cpp, for a build
// without one, prints the prompt and reads the line as it comes.
bool ReadEditedLine(const char* prompt, std::string& line, bool& holdsNul);
void StartLineEditor();
void EndLineEditor();

// Reads a line of bytes from standard input up to a line break; false at the end of the
// input with nothing read.
bool ReadRawLine(std::string& line, bool& holdsNul);

} // namespace zylhost

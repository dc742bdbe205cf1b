// zylhost shell: commands from standard input, one a line, all in one process and on one
// registered handler, so that state such as temporary storage can be watched live.
#include <cstdio>
#include <iostream>
#include <string>

#include "Commands.h"
#include "Output.h"

namespace zylhost {
namespace {

// Splits a line at blanks; double quotes keep blanks inside one argument.
Arguments SplitLine(const std::wstring& line) {
    Arguments words;
    std::wstring word;
    bool quoted = false, any = false;
    for (wchar_t unit : line) {
        if (unit == L'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (unit == L' ' || unit == L'\t')) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += unit;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

} // namespace

int RunShell(Context& context, const Arguments& arguments) {
    if (!arguments.empty())
        return BadUsage("shell takes no arguments");
    if (!context.Handler())
        return kNotDone;
    int last = kDone;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Arguments words = SplitLine(Widen(line));
        if (words.empty() || words[0][0] == L'#')
            continue;
        std::string verb = Narrow(words[0]);
        if (verb == "quit" || verb == "exit")
            break;
        const Command* found = nullptr;
        for (const Command& command : AllCommands())
            if ((command.places & kShell) && verb == command.name)
                found = &command;
        if (!found) {
            last = BadUsage("unknown shell command " + verb);
            continue;
        }
        words.erase(words.begin());
        last = found->run(context, words);
        std::fflush(stdout);
    }
    return last;
}

} // namespace zylhost

// zylhost shell: commands from standard input, one a line, all in one process and on one
// registered handler, so that state such as temporary storage can be watched live.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "LineInput.h"
#include "Output.h"

namespace zylhost {
namespace {

// Splits a line at blanks; double quotes keep blanks inside one argument.
Arguments SplitLine(const std::wstring& line) {
    // The flag any says that a word has begun, even if it holds no character yet, so "" gives an
    // empty argument while a run of blanks gives none. For example, write "a b" gives the words
    // write and a b. Quotes are dropped from the word, and one left open runs to the end of the
    // line.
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

int RunShell(Context& context, const Invocation& invocation) {
    if (!invocation.Operands().empty())
        return CheckOperands(invocation, 0);
    if (!context.Handler())
        return kNoModule;
    bool stopAtFailure = invocation.Has("--exit-on-error");
    bool anyFailed = false;
    LineInput input;
    std::string line;
    bool holdsNul = false;
    for (int number = 1; input.Read(line, holdsNul); ++number) {
        int code = kDone;
        Arguments words;
        if (holdsNul) {
            // Cut at the NUL, a path would name another entry than the line does.
            std::fprintf(stderr, "zylhost: shell: line %d holds a NUL byte; refused\n", number);
            code = kBadUsage;
        } else {
            words = SplitLine(Widen(line));
        }
        // The first word can be empty, from a line that holds only "". Reading element 0 of an
        // empty string is defined and gives the null character, so the look for # needs no length
        // check.
        if (code == kDone && !words.empty() && words[0][0] != L'#') {
            std::string verb = Narrow(words[0]);
            if (verb == "quit" || verb == "exit")
                break;
            const Command* command = FindCommand(verb.c_str(), kShell);
            // RunCommand takes the arguments without the command's name, here as from Main. verb
            // is a copy, so the message below can still use it after the erase.
            words.erase(words.begin());
            code = command ? RunCommand(*command, context, words, kShell)
                           : BadUsage("unknown shell command " + Shown(Widen(verb)) +
                                      " (help lists them)");
        }
        // Into a pipe, standard output is buffered in blocks; without the flush a reader would see
        // a line's result only much later, and out of step with the errors.
        std::fflush(stdout);
        if (code != kDone) {
            anyFailed = true;
            if (stopAtFailure)
                break;
        }
    }
    // Every failure counts the same here: a line that ended in kBadUsage also makes the shell end
    // with kNotDone.
    return anyFailed ? kNotDone : kDone;
}

int RunHelp(Context&, const Invocation& invocation) {
    if (int code = CheckOperands(invocation, 1))
        return code;
    CommandPlace place = invocation.place;
    if (invocation.Operands().size() == 1) {
        std::string name = Narrow(invocation.Operands()[0]);
        // The lookup is by place, so help in the shell knows only the commands that the shell can
        // run.
        const Command* command = FindCommand(name.c_str(), place);
        if (!command)
            return BadUsage(invocation, "no command " + Shown(invocation.Operands()[0]));
        PrintUsage(*command, place);
        return kDone;
    }
    if (place == kCommandLine) {
        PrintHelp();
        return kDone;
    }
    std::printf("shell commands (help COMMAND for one; quit or the end of input ends):\n");
    for (const Command& command : AllCommands())
        if (command.places & kShell)
            std::printf("  %-10s %s\n", command.name, command.summary);
    return kDone;
}

} // namespace zylhost

#pragma once

#include <string>
#include <vector>

namespace zylhost {

using Arguments = std::vector<std::wstring>;

// One option that a command takes: "--json", with "-0" as its short form, say. The tool
// reads its own options rather than through CLI11: CLI11 needs the compiled C++ library
// (streams, locales), which a build for the Microsoft ABI with clang cannot link, and the
// tool's conventions (options anywhere before "--", bundled short options, "--name=value")
// take less code than adapting them would.
struct KnownOption {
    const char* name;      // the long form, "--json"; or a short one alone, "-e"
    const char* shortName; // "-0", or null
    bool takesValue;
};

// What a command line holds once read: each option given, by its name, with its value (empty
// for a flag), in the order given, and the operands.
struct ParsedArguments {
    struct Given {
        std::string name;
        std::wstring value;
    };
    std::vector<Given> options;
    Arguments operands;

    bool Has(const char* name) const;
    std::vector<std::wstring> Values(const char* name) const;
};

// Reads the arguments against the options: "--" ends the options and every argument after
// it is an operand, as is "-" alone; "--name=value" and "--name value" both give a value;
// short flags bundle ("-0q"). An empty text when they are usable, else the reason.
std::string ParseArguments(const Arguments& arguments, const std::vector<KnownOption>& known,
                           ParsedArguments& parsed);

} // namespace zylhost

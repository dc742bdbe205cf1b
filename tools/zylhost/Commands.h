#pragma once

#include <string>
#include <vector>

namespace zylhost {

// Exit codes of every command.
constexpr int kDone = 0;     // done, or found
constexpr int kNotDone = 1;  // not done, or not found
constexpr int kBadUsage = 2; // wrong usage; a one-line message went to standard error

// Options that every command takes.
struct GlobalOptions {
    std::wstring modulePath; // --module PATH; empty: the build beside the tool
};

using Arguments = std::vector<std::wstring>;

struct Command {
    const char* name;
    const char* summary;
    const char* usage; // the text of COMMAND --help
    int (*run)(const GlobalOptions& options, const Arguments& arguments);
};

int RunDemo(const GlobalOptions& options, const Arguments& arguments);

} // namespace zylhost

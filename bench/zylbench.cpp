// zylbench: loads the file-service module as a host does and runs one benchmark operation
// on an input that bench/run.py prepared. One process run is one repetition.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ModuleSession.h"
#include "Workloads.h"
#include "zyl/platform/Text.h"

namespace {

// Parses the options, looks the workload up by name in the table, checks its argument count, and
// only then opens the module session and hands its handler to the workload. The workload's result
// becomes the exit code; whatever stops the run before that exits with 2.
void PrintUsage() {
    std::fprintf(stderr, "usage: zylbench [--module PATH] [--dry] WORKLOAD ARGUMENTS\n"
                         "--dry prepares everything but runs no operation.\nworkloads:\n");
    for (const zylbench::Workload& workload : zylbench::AllWorkloads())
        std::fprintf(stderr, "  %s %s\n", workload.name, workload.usage);
}

// Arguments are separated by single spaces, so the count is the spaces plus one: "DIR dirs|files"
// gives 2.
size_t ArgumentCount(const char* usage) {
    size_t count = 1;
    for (const char* at = usage; *at; ++at)
        count += *at == ' ';
    return count;
}

} // namespace

int main(int argc, char** argv) {
    std::wstring module;
    bool dry = false;
    int at = 1;
    // Options end at the first argument without a leading "--", so anything after the workload
    // name reaches the workload untouched.
    for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        if (std::strcmp(argv[at], "--dry") == 0) {
            dry = true;
        } else if (std::strcmp(argv[at], "--module") == 0 && at + 1 < argc) {
            zyl::platform::WideText units;
            zyl::platform::FromUtf8(argv[at + 1], std::strlen(argv[at + 1]), units);
            module = units.Text();
            ++at;
        } else {
            PrintUsage();
            return 2;
        }
    }
    if (at >= argc) {
        PrintUsage();
        return 2;
    }
    for (const zylbench::Workload& workload : zylbench::AllWorkloads()) {
        if (std::strcmp(argv[at], workload.name) != 0)
            continue;
        std::vector<std::string> args(argv + at + 1, argv + argc);
        // The workloads index args without checking its size, so a wrong count must stop here.
        if (args.size() != ArgumentCount(workload.usage)) {
            std::fprintf(stderr, "zylbench: %s takes %s\n", workload.name, workload.usage);
            return 2;
        }
        zylhost::ModuleSession session;
        if (!session.Open(module)) {
            std::fprintf(stderr, "zylbench: %s\n", session.Error().c_str());
            return 2;
        }
        return workload.run(*session.Handler(), args, dry);
    }
    PrintUsage();
    return 2;
}

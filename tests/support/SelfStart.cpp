/*
 * Runs the current executable again as a child process, with the flag as its first argument.
 */
#include "support/SelfStart.h"

#include <cstring>

#include "zyl/platform/FileSystem.h"
#include "zyl/platform/Text.h"

namespace zyltest {

bool StartSelf(zyl::platform::ChildProcess& child, const char* flag,
               std::vector<std::wstring> arguments) {
    zyl::platform::WideText program;
    if (!zyl::platform::ExecutablePath(program))
        return false;
    arguments.insert(arguments.begin(), std::wstring(flag, flag + std::strlen(flag)));
    // These pointers lead into the strings of arguments, so they are taken after the insertion,
    // which may move them.
    std::vector<const wchar_t*> texts;
    for (const std::wstring& argument : arguments)
        texts.push_back(argument.c_str());
    return child.Start(program.Text(), texts.data(), static_cast<int>(texts.size()));
}

} // namespace zyltest

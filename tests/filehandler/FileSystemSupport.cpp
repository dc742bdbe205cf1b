#include "filehandler/FileSystemSupport.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zyltest {
namespace {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

} // namespace

std::wstring TextOf(const OwnedKString& text) {
    return text ? text->ToChars() : L"(null)";
}

std::set<std::wstring> AsSet(const ZYL::Objects::ListOfStrings& names) {
    std::set<std::wstring> set;
    for (int i = 0; i < names.Count(); ++i)
        set.insert(names[i].ToChars());
    return set;
}

bool MakeLink(const std::wstring& target, const std::wstring& link, bool toDirectory,
              std::string* why) {
    std::error_code error;
    if (toDirectory)
        std::filesystem::create_directory_symlink(target, link, error);
    else
        std::filesystem::create_symlink(target, link, error);
    if (error && why)
        *why = error.message();
    return !error;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : mName(name) {
    if (const char* old = std::getenv(name))
        mOld = old;
    SetVariable(mName, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    SetVariable(mName, mOld);
}

} // namespace zyltest

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ZYLObjects.h"
#include "support/ModuleFixture.h"

namespace zyltest {

// A fresh directory per test, made before the test and removed after it. Tests build their
// trees with the helpers below (the standard library's file system, not the module's own,
// so that a fault in the module cannot hide itself in the set-up).
class ScratchTest : public ModuleFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The scratch directory with "/" as separator and a final "/".
    const std::wstring& Root() const { return mRoot; }
    // Root() followed by the relative path.
    std::wstring At(const std::wstring& relative) const { return mRoot + relative; }
    ZYL::Objects::KString KAt(const std::wstring& relative) const {
        return ZYL::Objects::KString(At(relative).c_str());
    }

    // Writes a file (and its missing parents) under the scratch directory.
    void WriteFile(const std::wstring& relative, const std::string& content = "") const;
    void MakeDirs(const std::wstring& relative) const;
    bool Exists(const std::wstring& relative) const;
    std::string ReadFile(const std::wstring& relative) const;
    // The names directly inside a directory under the scratch directory, sorted.
    std::vector<std::wstring> Names(const std::wstring& relative) const;

private:
    std::filesystem::path mPath;
    std::wstring mRoot;
};

// The text of a KString for test messages.
std::string Show(const ZYL::Objects::KString& text);
std::string Show(const std::wstring& text);

} // namespace zyltest

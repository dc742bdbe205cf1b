#pragma once

#include <filesystem>
#include <string>

#include "ZYLFileHandler.h"
#include "support/Scratch.h"

namespace zyltest {

// DoFileCopy between paths under the scratch directory.
class CopyTest : public ScratchTest {
protected:
    bool Copy(const std::wstring& from, const std::wstring& to) {
        return handler.DoFileCopy(KAt(from), KAt(to));
    }
    std::filesystem::path PathOf(const std::wstring& relative) const {
        return std::filesystem::path(At(relative));
    }
    // The entries of a directory that a copy left behind, its own new files among them.
    std::vector<std::wstring> Left(const std::wstring& directory) const { return Names(directory); }

    ZYL::Devices::ZYLFileHandler handler;
};

} // namespace zyltest

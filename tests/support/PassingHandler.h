#pragma once

#include "ZYLFileHandler.h"

namespace zyltest {

// A derived handler that passes every entry on to the base operations, as a logging or
// filtering handler does, counting the deletes: installed, the walk and the sweep list and
// delete through its FindFiles, DelFile and DeleteDirectory and must keep to the same rules.
class PassingHandler : public ZYL::Devices::ZYLFileHandler {
public:
    bool DelFile(const ZYL::Objects::KString& path) override {
        ++files;
        return ZYLFileHandler::DelFile(path);
    }
    bool DeleteDirectory(const ZYL::Objects::KString& path) override {
        ++directories;
        return ZYLFileHandler::DeleteDirectory(path);
    }
    void FindFiles(const ZYL::Objects::KString& directory, ZYL::Objects::ListOfStrings& names,
                   bool directories) override {
        ZYLFileHandler::FindFiles(directory, names, directories);
    }

    int files = 0;
    int directories = 0;
};

} // namespace zyltest

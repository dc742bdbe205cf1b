#pragma once

#include "ZYLFileHandler.h"
#include "support/HeapChecked.h"
#include "support/Objects.h"

namespace zyltest {

// Leaves the process as a test found it: nothing under "FileHandler", no installed
// handler, the host's own version, no application temp directory.
class ModuleFixture : public HeapChecked {
protected:
    void TearDown() override {
        ZYL::Objects::ObjModel::Factory()->RemoveObject(FileHandlerName());
        ZYL::Devices::Sys::InstallFileHandler(nullptr);
        ZYL::Devices::Sys::SetApplicationTempDirectory(ZYL::Objects::KString());
        ZYL::Objects::Toolkit::SetHostVersion(8, 1, 401, 0);
        HeapChecked::TearDown();
    }

    static int LiveHandlers() { return ZYL::Devices::ZYLFileHandler::NetObjectCount(); }
    static ZYL::Devices::IFileHandler* Registered() {
        return dynamic_cast<ZYL::Devices::IFileHandler*>(
            ZYL::Objects::ObjModel::Factory()->Object(FileHandlerName()));
    }
};

} // namespace zyltest

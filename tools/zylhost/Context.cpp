#include <cstdio>

#include "Commands.h"

namespace zylhost {

ZYL::Devices::IFileHandler* Context::Handler() {
    if (!mTried) {
        mTried = true;
        if (!mSession.Open(mOptions.modulePath))
            std::fprintf(stderr, "zylhost: %s\n", mSession.Error().c_str());
    }
    return mSession.Handler();
}

void Context::SetStream(ZYL::Devices::IBinaryIOHandler* stream) {
    if (mStream && mStream != stream)
        mStream->Delete();
    mStream = stream;
}

int BadUsage(const std::string& message) {
    std::fprintf(stderr, "zylhost: %s\n", message.c_str());
    return kBadUsage;
}

} // namespace zylhost

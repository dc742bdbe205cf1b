#pragma once

#include <memory>
#include <string>

#include "ZYLDevices.h"

namespace zylhost {

// Results that the handler hands over: strings are deleted, streams released with Delete().
using OwnedString = std::unique_ptr<ZYL::Objects::KString>;
struct DeleteStream {
    void operator()(ZYL::Devices::IBinaryIOHandler* stream) const {
        if (stream)
            stream->Delete();
    }
};
using OwnedStream = std::unique_ptr<ZYL::Devices::IBinaryIOHandler, DeleteStream>;

inline std::wstring Text(const ZYL::Objects::KString* text) {
    return text ? std::wstring(text->ToChars()) : std::wstring();
}

} // namespace zylhost

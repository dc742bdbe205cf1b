#pragma once

#include <string>

namespace zylhost {

// Text for the terminal: UTF-8.
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

} // namespace zylhost

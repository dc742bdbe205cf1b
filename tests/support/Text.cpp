/*
 * Turns bytes, code units and files into the strings that the tests compare, leaving the decoding
 * of UTF-8 to the platform layer.
 */
#include "support/Text.h"

#include <fstream>
#include <iterator>

#include "zyl/platform/Text.h"

namespace zyltest {

std::wstring FromUtf8(const std::string& text) {
    zyl::platform::WideText wide;
    zyl::platform::FromUtf8(text.data(), text.size(), wide);
    return wide.Text();
}

std::wstring Units(std::initializer_list<unsigned> units) {
    std::wstring text;
    for (unsigned unit : units)
        text += static_cast<wchar_t>(unit);
    return text;
}

std::string ReadText(const std::filesystem::path& file) {
    // Binary mode keeps Windows from translating line ends.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zyltest

// The three search-path lists under any sequence of adds, removes and reads, held against a
// plain model: each entry as added, with "/" put after one that ends in no separator.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ZYLFileHandler.h"
#include "ZYLObjects.h"

namespace {
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using namespace zylfuzz;

// One of the three lists through its four operations.
struct List {
    // Pointers to members let one loop drive all three lists. Each call needs a handler object, as
    // in (handler.*list.add)(path).
    void (ZYLFileHandler::*add)(const KString&);
    void (ZYLFileHandler::*remove)(int);
    const KString& (ZYLFileHandler::*read)(int) const;
    int (ZYLFileHandler::*count)();
};

// Each row must keep to one list. Remove and count have the same types in all rows, so a mixed-up
// entry would compile and fail only in the checks.
const List kLists[] = {
    {&ZYLFileHandler::AddShaderPath, &ZYLFileHandler::RemoveShaderPath, &ZYLFileHandler::ShaderPath,
     &ZYLFileHandler::ShaderPathCount},
    {&ZYLFileHandler::AddShaderIncludePath, &ZYLFileHandler::RemoveShaderIncludePath,
     &ZYLFileHandler::ShaderIncludePath, &ZYLFileHandler::ShaderIncludePathCount},
    {&ZYLFileHandler::AddImagePath, &ZYLFileHandler::RemoveImagePath, &ZYLFileHandler::ImagePath,
     &ZYLFileHandler::ImagePathCount},
};

int Index(ByteReader& bytes) {
    std::uint8_t choice = bytes.Byte();
    // Most values give -2 to 9, close to the ends of a short list: 13 gives -1. From 0xF0 on, the
    // index is any 32-bit number.
    return choice < 0xF0 ? choice % 12 - 2 : bytes.Int32();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader bytes(data, size);
    std::int64_t live = HeapOperators::LiveCount();
    {
        ZYLFileHandler handler;
        std::vector<std::wstring> model[3];
        for (int op = 0; op < 64 && !bytes.Empty(); ++op) {
            std::uint8_t choice = bytes.Byte();
            const List& list = kLists[choice % 3];
            std::vector<std::wstring>& expected = model[choice % 3];
            // The remainder by 3 picked the list and the quotient picks the operation: 7 reads (7
            // / 3 = 2) from the include list (7 % 3 = 1).
            switch (choice / 3 % 3) {
            case 0: {
                std::wstring path = bytes.Byte() == 0xFF ? std::wstring(5000, L'p') : L"";
                path += bytes.WideText(40);
                (handler.*list.add)(KString(path.c_str()));
                // The model follows the rule for added paths. An empty one becomes "/", so no
                // entry is ever empty.
                if (path.empty() || (path.back() != L'/' && path.back() != L'\\'))
                    path += L"/";
                expected.push_back(path);
                break;
            }
            case 1: {
                int index = Index(bytes);
                (handler.*list.remove)(index);
                // An index outside the list must remove nothing, so the model stays as it is.
                if (index >= 0 && index < static_cast<int>(expected.size()))
                    expected.erase(expected.begin() + index);
                break;
            }
            default: {
                int index = Index(bytes);
                std::wstring entry = (handler.*list.read)(index).ToChars();
                bool inside = index >= 0 && index < static_cast<int>(expected.size());
                // Outside the list a read must give an empty text. As entries are never empty,
                // that cannot be mistaken for one.
                Require(entry == (inside ? expected[index] : L""), "an entry read wrong");
                break;
            }
            }
            // All three lists are compared after each operation, so one that disturbs another
            // list, or shifts the wrong entry on a remove, is caught at once.
            for (int which = 0; which < 3; ++which) {
                const List& each = kLists[which];
                Require((handler.*each.count)() == static_cast<int>(model[which].size()),
                        "a list's count differs from its entries");
                for (std::size_t i = 0; i < model[which].size(); ++i)
                    Require((handler.*each.read)(static_cast<int>(i)).ToChars() == model[which][i],
                            "a list's entry changed");
            }
        }
    }
    // Counted after the handler is destroyed, so the entries it still held must have been released
    // with it.
    Require(HeapOperators::LiveCount() == live, "host-heap blocks leaked");
    return 0;
}

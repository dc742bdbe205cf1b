// The load-config directory of every binary of this build. The linker points the image at
// the symbol _load_config_used; the loader reads SecurityCookie from it and replaces the
// default cookie there with a random one before any code of the binary runs. The layout is
// the 64-bit one up to GuardFlags, which the loader reads as far as Size says; the guard
// fields stay zero: the binaries use no control-flow guard tables.
#include <cstddef>
#include <cstdint>

extern "C" std::uintptr_t __security_cookie;

namespace {

struct LoadConfigDirectory64 {
    std::uint32_t size;
    std::uint32_t timeDateStamp;
    std::uint16_t majorVersion, minorVersion;
    std::uint32_t globalFlagsClear, globalFlagsSet;
    std::uint32_t criticalSectionDefaultTimeout;
    std::uint64_t deCommitFreeBlockThreshold, deCommitTotalFreeThreshold;
    std::uint64_t lockPrefixTable;
    std::uint64_t maximumAllocationSize, virtualMemoryThreshold;
    std::uint64_t processAffinityMask;
    std::uint32_t processHeapFlags;
    std::uint16_t csdVersion, dependentLoadFlags;
    std::uint64_t editList;
    const void* securityCookie; // a virtual address, as the other address fields
    std::uint64_t seHandlerTable, seHandlerCount;
    std::uint64_t guardCFCheckFunctionPointer, guardCFDispatchFunctionPointer;
    std::uint64_t guardCFFunctionTable, guardCFFunctionCount;
    std::uint32_t guardFlags;
};

// The layout's known size: the fields up to GuardFlags, without the struct's tail padding.
constexpr std::uint32_t kLoadConfigSize = offsetof(LoadConfigDirectory64, guardFlags) + 4;
static_assert(kLoadConfigSize == 0x94, "the 64-bit load-config layout up to GuardFlags");
static_assert(sizeof(void*) == 8, "a 64-bit layout");

constexpr LoadConfigDirectory64 MakeLoadConfig() {
    LoadConfigDirectory64 config{};
    config.size = kLoadConfigSize;
    config.securityCookie = &__security_cookie;
    return config;
}

} // namespace

// Built by the compiler, never at run time: the loader reads it before any code runs.
extern "C"
    [[clang::require_constant_initialization]] const LoadConfigDirectory64 _load_config_used =
        MakeLoadConfig();

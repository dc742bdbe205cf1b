#include "Options.h"

#include <cstring>

#include "Output.h"

namespace zylhost {
namespace {

const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& spec : specs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char letter) {
    for (const OptionSpec& spec : specs) {
        const char* shortName = spec.shortName                ? spec.shortName
                                : std::strlen(spec.name) == 2 ? spec.name
                                                              : nullptr;
        if (shortName && shortName[1] == letter)
            return &spec;
    }
    return nullptr;
}

} // namespace

bool ParsedArguments::Has(const char* name) const {
    for (const Given& given : options)
        if (given.name == name)
            return true;
    return false;
}

std::vector<std::wstring> ParsedArguments::Values(const char* name) const {
    std::vector<std::wstring> values;
    for (const Given& given : options)
        if (given.name == name)
            values.push_back(given.value);
    return values;
}

std::string ParseArguments(const Arguments& arguments, const std::vector<OptionSpec>& specs,
                           ParsedArguments& parsed) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != L'-') {
            parsed.operands.push_back(argument);
            continue;
        }
        if (argument == L"--") {
            optionsEnded = true;
            continue;
        }
        if (argument[1] == L'-') {
            std::size_t equals = argument.find(L'=');
            std::string name = Narrow(argument.substr(0, equals));
            const OptionSpec* spec = FindLong(specs, name);
            if (!spec)
                return "unknown option " + name;
            std::wstring value;
            if (equals != std::wstring::npos) {
                if (!spec->takesValue)
                    return name + " takes no value";
                value = argument.substr(equals + 1);
            } else if (spec->takesValue) {
                if (i + 1 >= arguments.size())
                    return name + " needs a value";
                value = arguments[++i];
            }
            parsed.options.push_back({spec->name, value});
            continue;
        }
        // Short options, bundled: the one that takes a value takes the rest or the next.
        for (std::size_t at = 1; at < argument.size(); ++at) {
            wchar_t unit = argument[at];
            const OptionSpec* spec =
                unit < 0x80 ? FindShort(specs, static_cast<char>(unit)) : nullptr;
            if (!spec)
                return "unknown option -" + Narrow(std::wstring(1, unit));
            std::wstring value;
            if (spec->takesValue) {
                if (at + 1 < argument.size())
                    value = argument.substr(at + 1);
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else
                    return std::string(spec->name) + " needs a value";
                parsed.options.push_back({spec->name, value});
                break;
            }
            parsed.options.push_back({spec->name, value});
        }
    }
    return std::string();
}

} // namespace zylhost

/*
 * Sorts a command line into options and operands in one pass, against the table of options that a
 * command accepts. ParseArguments resolves each spelling through FindLong or FindShort and records
 * the table's own name for it, which is what Has and Values later compare with. The first argument
 * that does not fit ends the pass with a reason, and what was parsed before it stays in the
 * result.
 */
#include "Options.h"

#include <cstring>

#include "Output.h"

namespace zylhost {
namespace {

const KnownOption* FindLong(const std::vector<KnownOption>& known, const std::string& name) {
    for (const KnownOption& option : known)
        if (name == option.name)
            return &option;
    return nullptr;
}

const KnownOption* FindShort(const std::vector<KnownOption>& known, char letter) {
    for (const KnownOption& option : known) {
        // An explicit short name wins. Otherwise a two-character name such as "-e" is its own
        // short form, and "--json" without a short name has none.
        const char* shortName = option.shortName                ? option.shortName
                                : std::strlen(option.name) == 2 ? option.name
                                                                : nullptr;
        if (shortName && shortName[1] == letter)
            return &option;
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

// Keeps repeated options in the order given; a flag contributes an empty string for each time it
// appears.
std::vector<std::wstring> ParsedArguments::Values(const char* name) const {
    std::vector<std::wstring> values;
    for (const Given& given : options)
        if (given.name == name)
            values.push_back(given.value);
    return values;
}

std::string ParseArguments(const Arguments& arguments, const std::vector<KnownOption>& known,
                           ParsedArguments& parsed) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // The size test makes an empty argument an operand, as it does "-", and guards the reads
        // of argument[1] below.
        if (optionsEnded || argument.size() < 2 || argument[0] != L'-') {
            parsed.operands.push_back(argument);
            continue;
        }
        if (argument == L"--") {
            optionsEnded = true;
            continue;
        }
        if (argument[1] == L'-') {
            // Splits at the first "=", so "--name=a=b" gives the value "a=b". Without one,
            // substr(0, npos) takes the whole argument as the name.
            std::size_t equals = argument.find(L'=');
            std::string name = Narrow(argument.substr(0, equals));
            const KnownOption* option = FindLong(known, name);
            if (!option)
                return "unknown option " + name;
            std::wstring value;
            if (equals != std::wstring::npos) {
                if (!option->takesValue)
                    return name + " takes no value";
                value = argument.substr(equals + 1);
            } else if (option->takesValue) {
                if (i + 1 >= arguments.size())
                    return name + " needs a value";
                // The next argument is consumed whatever it looks like, so even "--" becomes the
                // value here and does not end the options.
                value = arguments[++i];
            }
            parsed.options.push_back({option->name, value});
            continue;
        }
        // Short options, bundled: the one that takes a value takes the rest or the next.
        for (std::size_t at = 1; at < argument.size(); ++at) {
            wchar_t unit = argument[at];
            // The range test comes before the cast, which could otherwise fold a wide character
            // onto an ASCII option letter.
            const KnownOption* option =
                unit < 0x80 ? FindShort(known, static_cast<char>(unit)) : nullptr;
            if (!option)
                return "unknown option -" + Narrow(std::wstring(1, unit));
            std::wstring value;
            // If -q is a flag and -e takes a value, "-qeabc" gives -e "abc", while "-qe" takes the
            // following argument. The break is needed because the rest of the bundle was the
            // value.
            if (option->takesValue) {
                if (at + 1 < argument.size())
                    value = argument.substr(at + 1);
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else
                    return std::string(option->name) + " needs a value";
                parsed.options.push_back({option->name, value});
                break;
            }
            parsed.options.push_back({option->name, value});
        }
    }
    return std::string();
}

} // namespace zylhost

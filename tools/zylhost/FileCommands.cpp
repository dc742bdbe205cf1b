// The file-system commands: the well-known directories, listing a directory, making and
// deleting a tree, deleting and copying a file, each through the registered handler.
#include <cstdio>
#include <memory>
#include <string>

#include "Commands.h"
#include "Output.h"
#include "ZYLObjects.h"

namespace zylhost {
namespace {

using ZYL::Devices::IFileHandler;
using ZYL::Objects::KString;

struct KStringRelease {
    void operator()(KString* text) const { delete text; }
};
// A string that an operation handed out; the caller releases it.
using OwnedKString = std::unique_ptr<KString, KStringRelease>;

std::string Text(const KString& text) {
    return Shown(text.ToChars());
}

// Prints one well-known directory; false when the handler had none.
bool PrintDirectory(const char* label, const OwnedKString& directory) {
    if (!directory || directory->IsEmpty()) {
        std::printf("%-11s (none)\n", label);
        return false;
    }
    std::printf("%-11s %s\n", label, Text(*directory).c_str());
    return true;
}

} // namespace

int RunDirs(Context& context, const Arguments& arguments) {
    if (!arguments.empty())
        return BadUsage("dirs takes no arguments");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    bool exe = PrintDirectory("executable", OwnedKString(handler->ExeDirectory()));
    bool current = PrintDirectory("current", OwnedKString(handler->CurrentDirectory()));
    bool temp = PrintDirectory("temp", OwnedKString(handler->TempDirectory()));
    return exe && current && temp ? kDone : kNotDone;
}

int RunList(Context& context, const Arguments& arguments) {
    bool directories = true, files = true;
    const std::wstring* directory = nullptr;
    for (const std::wstring& argument : arguments) {
        if (argument == L"--dirs")
            files = false;
        else if (argument == L"--files")
            directories = false;
        else if (!directory && !(argument.size() > 1 && argument.compare(0, 2, L"--") == 0))
            directory = &argument;
        else
            return BadUsage("ls takes one directory and at most one of --dirs and --files");
    }
    if (!directory || (!directories && !files))
        return BadUsage("ls takes one directory and at most one of --dirs and --files");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    KString path(directory->c_str());
    if (!handler->IsDirectory(&path)) {
        std::printf("ls: %s is not a directory\n", Shown(*directory).c_str());
        return kNotDone;
    }
    // Subdirectories first, marked with a final "/", then the other entries, each group
    // in the platform's order.
    ZYL::Objects::ListOfStrings names;
    if (directories) {
        handler->FindFiles(path, names, true);
        for (int i = 0; i < names.Count(); ++i)
            std::printf("%s/\n", Text(names[i]).c_str());
    }
    if (files) {
        names.Clear();
        handler->FindFiles(path, names, false);
        for (int i = 0; i < names.Count(); ++i)
            std::printf("%s\n", Text(names[i]).c_str());
    }
    return kDone;
}

int RunMakeDirectory(Context& context, const Arguments& arguments) {
    if (arguments.size() != 1)
        return BadUsage("mkdir takes one path");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    KString path(arguments[0].c_str());
    std::string shown = Shown(arguments[0]);
    bool existed = handler->IsDirectory(&path);
    if (!handler->MakeDirectory(&path)) {
        std::printf("mkdir: cannot make %s (a parent that cannot be made, or no access)\n",
                    shown.c_str());
        return kNotDone;
    }
    if (existed)
        std::printf("%s exists already\n", shown.c_str());
    else if (!handler->IsDirectory(&path))
        // The handler counts an entry of the name as made, whatever its kind.
        std::printf("%s stands already, and is no directory\n", shown.c_str());
    else
        std::printf("made %s\n", shown.c_str());
    return kDone;
}

int RunRemoveTree(Context& context, const Arguments& arguments) {
    if (arguments.size() != 1)
        return BadUsage("rmtree takes one path");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    std::string shown = Shown(arguments[0]);
    if (!handler->DeleteDirectory(KString(arguments[0].c_str()))) {
        std::printf("rmtree: %s was not removed (no directory there, or something in it "
                    "could not be deleted and stays)\n",
                    shown.c_str());
        return kNotDone;
    }
    std::printf("removed %s and everything in it\n", shown.c_str());
    return kDone;
}

int RunRemove(Context& context, const Arguments& arguments) {
    if (arguments.size() != 1)
        return BadUsage("rm takes one path");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    std::string shown = Shown(arguments[0]);
    if (!handler->DelFile(KString(arguments[0].c_str()))) {
        std::printf("rm: cannot delete %s (no file there, a directory, or no access)\n",
                    shown.c_str());
        return kNotDone;
    }
    std::printf("deleted %s\n", shown.c_str());
    return kDone;
}

int RunCopy(Context& context, const Arguments& arguments) {
    if (arguments.size() != 2)
        return BadUsage("cp takes a source and a target");
    IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;
    std::string from = Shown(arguments[0]), to = Shown(arguments[1]);
    if (!handler->DoFileCopy(KString(arguments[0].c_str()), KString(arguments[1].c_str()))) {
        std::printf("cp: cannot copy %s to %s (no file to read, or a target that cannot be "
                    "written)\n",
                    from.c_str(), to.c_str());
        return kNotDone;
    }
    std::printf("copied %s to %s\n", from.c_str(), to.c_str());
    return kDone;
}

} // namespace zylhost

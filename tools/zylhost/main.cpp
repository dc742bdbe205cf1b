// zylhost: a host for the file-service module, to try it from a terminal.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "Output.h"
#include "ZYLDevices.h"
#include "zyl/platform/Console.h"
#include "zyl/platform/Text.h"

namespace zylhost {

std::string Narrow(const std::wstring& text) {
    zyl::platform::Utf8Text bytes;
    if (zyl::platform::ToTerminalBytes(text.c_str(), bytes) ||
        zyl::platform::ToUtf8(text.c_str(), bytes))
        return std::string(bytes.Text(), bytes.Length());
    return std::string();
}

std::wstring Widen(const std::string& text) {
    zyl::platform::WideText units;
    return zyl::platform::FromTerminalBytes(text.data(), text.size(), units)
               ? std::wstring(units.Text(), units.Length())
               : std::wstring();
}

std::string Shown(const std::wstring& text) {
    std::string shown;
    for (char byte : Narrow(text)) {
        auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value != 0x7F) {
            shown += byte;
            continue;
        }
        switch (byte) {
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\t':
            shown += "\\t";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
            shown += escaped;
        }
        }
    }
    return shown;
}

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"demo", "a tour of the module as a host uses it",
         "usage: zylhost [--module PATH] demo\n"
         "Loads the module, registers it, shows each step on one line and shuts it down.\n"
         "Exit code: 0 when every step gave what it should, 1 otherwise.\n",
         kCommandLine, RunDemo},
        {"shell", "read commands from standard input, one a line, in one process",
         "usage: zylhost [--module PATH] shell\n"
         "Runs each line of standard input as a command on one registered handler.\n"
         "Lines starting with # are skipped; quit or the end of input ends the shell.\n"
         "Exit code: that of the last command.\n",
         kCommandLine, RunShell},
        {"dirs", "show the executable, current and temporary directories",
         "usage: zylhost [--module PATH] dirs\n"
         "Prints the handler's ExeDirectory, CurrentDirectory and TempDirectory, one a line.\n"
         "Exit code: 0 when all three were had, 1 otherwise.\n",
         kBoth, RunDirs},
        {"ls", "list a directory's subdirectories and other entries",
         "usage: zylhost [--module PATH] ls DIR [--dirs|--files]\n"
         "Lists the entries of DIR with FindFiles: subdirectories with a final \"/\" (\".\" and\n"
         "\"..\" among them), then the other entries; --dirs or --files lists one kind.\n"
         "Exit code: 0 when DIR is a directory, 1 otherwise.\n",
         kBoth, RunList},
        {"mkdir", "make a directory with its missing parents",
         "usage: zylhost [--module PATH] mkdir PATH\n"
         "Makes PATH with MakeDirectory, and every missing directory above it.\n"
         "Exit code: 0 when it was made or stands already, 1 otherwise.\n",
         kBoth, RunMakeDirectory},
        {"rmtree", "delete a directory with everything in it",
         "usage: zylhost [--module PATH] rmtree PATH\n"
         "Deletes PATH and everything below it with DeleteDirectory. Links inside are\n"
         "removed as links; what they point to stays.\n"
         "Exit code: 0 when the directory is gone, 1 otherwise.\n",
         kBoth, RunRemoveTree},
        {"rm", "delete one file",
         "usage: zylhost [--module PATH] rm PATH\n"
         "Deletes the file PATH with DelFile; a link goes as a link.\n"
         "Exit code: 0 when it was deleted, 1 otherwise.\n",
         kBoth, RunRemove},
        {"cp", "copy one file, replacing the target",
         "usage: zylhost [--module PATH] cp FROM TO\n"
         "Copies the file FROM to TO with DoFileCopy; an existing TO is replaced.\n"
         "Exit code: 0 when it was copied, 1 otherwise.\n",
         kBoth, RunCopy},
        {"find", "find a file as FindFile does, optionally with every candidate tried",
         "usage: zylhost [--module PATH] find NAME [--in exe,shader,include,image,temp,current]\n"
         "         [--shader-path DIR]... [--include-path DIR]... [--image-path DIR]...\n"
         "         [--explain]\n"
         "Searches for NAME in the locations that --in names (all six when it is not given),\n"
         "always in the order exe, shader, include, image, temp, current, and prints the full\n"
         "path of the first match. The --*-path directories are added to the handler's lists\n"
         "for this search only. --explain first prints each candidate tried, one a line:\n"
         "its stage (absolute for an absolute NAME), found or missing, and the candidate.\n"
         "Exit code: 0 found, 1 not found, 2 wrong usage.\n",
         kBoth, RunFind},
        {"open", "open a binary stream on a file, kept or deleted on close",
         "usage: open PATH keep|temp\n"
         "Opens PATH for reading and writing through the handler: an existing file from its\n"
         "start with its content, else a new empty one. temp deletes the file on close.\n"
         "The shell holds one stream: opening another closes the first.\n"
         "Exit code: 0 when a file is open, 1 otherwise.\n",
         kShell, RunStreamOpen},
        {"write", "write a text at the stream's position",
         "usage: write TEXT\n"
         "Writes the UTF-8 bytes of TEXT (quoted to keep blanks) at the position.\n"
         "Exit code: 0 when every byte was written, 1 otherwise.\n",
         kShell, RunStreamWrite},
        {"seek", "move the stream to an offset from the file's start",
         "usage: seek N\n"
         "Moves the position to N bytes from the start of the file.\n"
         "Exit code: 0 when the stream moved, 1 otherwise.\n",
         kShell, RunStreamSeek},
        {"read", "read bytes at the stream's position and show them",
         "usage: read N\n"
         "Reads up to N bytes at the position and prints them quoted, other than printable\n"
         "ASCII as \\xHH.\n"
         "Exit code: 0 when N bytes were read, 1 when fewer (the end of the file).\n",
         kShell, RunStreamRead},
        {"size", "show the length of the stream's file",
         "usage: size\n"
         "Prints the file's length in bytes; the position stays where it was.\n"
         "Exit code: 0 when the stream has a file, 1 otherwise.\n",
         kShell, RunStreamSize},
        {"close", "close the stream (a temporary file goes with it)",
         "usage: close\n"
         "Closes the stream's file and releases the stream.\n"
         "Exit code: 0 when a stream was open, 1 otherwise.\n",
         kShell, RunStreamClose},
        {"sweep", "delete the directories that ended processes left in the sweep root",
         "usage: zylhost [--module PATH] sweep\n"
         "Sweeps the zyl directory of the temp root: deletes every directory there whose\n"
         "owner has ended and that nothing wrote to for 10 seconds, and prints how many it\n"
         "removed.\n"
         "Exit code: 0 when the sweep ran, 1 when there is no handler or temp root.\n",
         kBoth, RunSweep},
        {"tempdir", "the activated directory, made with its marker when needed",
         "usage: tempdir\nPrints the path of this handler's activated directory.\n"
         "Exit code: 0, or 1 when there is none.\n",
         kShell, RunTempDir},
        {"tempfile", "make a new empty temporary file in the activated directory",
         "usage: tempfile\nMakes a new, empty file with a unique name and prints its path.\n"
         "Exit code: 0, or 1 when no file could be made.\n",
         kShell, RunTempFile},
        {"register", "register a file to be deleted at clear",
         "usage: register PATH\nRegisters the file; clear, or the end of the shell, deletes "
         "it.\nExit code: 0; 2 without a path.\n",
         kShell, RunRegister},
        {"unregister", "forget a registered file, leaving it on disk",
         "usage: unregister PATH\nForgets the file (in any spelling of its path).\n"
         "Exit code: 0; 2 without a path.\n",
         kShell, RunUnregister},
        {"clear", "delete the registered files and the activated directory",
         "usage: clear\nDeletes every registered file and the activated directory.\n"
         "Exit code: 0.\n",
         kShell, RunClear},
    };
    return commands;
}

namespace {

void PrintHelp() {
    std::printf("usage: zylhost [--module PATH] COMMAND [ARGUMENTS]\n"
                "       zylhost COMMAND --help\n\ncommands:\n");
    for (const Command& command : AllCommands())
        if (command.places & kCommandLine)
            std::printf("  %-8s %s\n", command.name, command.summary);
    std::printf("\nshell commands:\n");
    for (const Command& command : AllCommands())
        if (command.places == kShell)
            std::printf("  %-10s %s\n", command.name, command.summary);
    std::printf("\noptions:\n  --module PATH  load this build of the module instead of the one "
                "beside zylhost\n  --temp-root DIR  use DIR as the application's temporary "
                "directory\n\nexit codes: 0 done or found, 1 not done or not found, 2 wrong "
                "usage\n");
}

int Main(int argc, char** argv) {
    GlobalOptions options;
    int at = 1;
    while (at < argc && std::strncmp(argv[at], "--", 2) == 0) {
        std::string option = argv[at];
        if (option == "--help") {
            PrintHelp();
            return kDone;
        }
        if (option == "--module" && at + 1 < argc) {
            options.modulePath = Widen(argv[at + 1]);
            at += 2;
            continue;
        }
        if (option == "--temp-root" && at + 1 < argc) {
            // The application's temporary directory, through the device library; the module
            // joins names to it directly, so it gets its final separator here.
            std::wstring root = Widen(argv[at + 1]);
            if (!root.empty() && root.back() != L'/' && root.back() != L'\\')
                root += L'/';
            ZYL::Devices::Sys::SetApplicationTempDirectory(ZYL::Objects::KString(root.c_str()));
            at += 2;
            continue;
        }
        std::fprintf(stderr, "zylhost: unknown option %s (see zylhost --help)\n", argv[at]);
        return kBadUsage;
    }
    if (at >= argc) {
        std::fprintf(stderr, "zylhost: no command given (see zylhost --help)\n");
        return kBadUsage;
    }
    for (const Command& command : AllCommands()) {
        if (!(command.places & kCommandLine) || std::strcmp(argv[at], command.name) != 0)
            continue;
        Arguments arguments;
        for (int i = at + 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--help") == 0) {
                std::printf("%s", command.usage);
                return kDone;
            }
            arguments.push_back(Widen(argv[i]));
        }
        Context context(options);
        return command.run(context, arguments);
    }
    std::fprintf(stderr, "zylhost: unknown command %s (see zylhost --help)\n", argv[at]);
    return kBadUsage;
}

} // namespace
} // namespace zylhost

#if defined(_WIN32)
// Windows hands the command line over as wide text; the narrow arguments would be in the
// console's code page. Every argument is taken as UTF-8 from here on.
int wmain(int argc, wchar_t** wideArguments) {
    zyl::platform::UseUtf8Console();
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(zylhost::Narrow(wideArguments[i]));
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return zylhost::Main(argc, argv.data());
}
#else
int main(int argc, char** argv) {
    return zylhost::Main(argc, argv);
}
#endif

// Bad input to every operation that takes a path. Each input runs against each operation
// on a fresh scratch tree, with the process's current directory inside it. Each gives the
// operation's failure result or its documented effect, and nothing outside the scratch
// directory changes: the scratch's parent is compared before and after every case, and
// deletions go through a handler that refuses any path outside the scratch.
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "robustness/ConfinedHandler.h"
#include "robustness/RobustnessSupport.h"
#include "support/Scratch.h"

namespace zyltest {
namespace {

namespace fs = std::filesystem;
using ZYL::Devices::IBinaryIOHandler;
using ZYL::Devices::Sys;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

struct BadInput {
    std::string label;
    std::wstring text;
    bool null = false; // a null pointer where the operation takes one, else an empty string
};

// A relative path of exactly the given number of units, below the directory d.
std::wstring DeepPath(std::size_t units) {
    std::wstring path = L"d/";
    while (path.size() < units)
        path += L"segment/";
    return path.substr(0, units);
}

std::vector<BadInput> Inputs() {
    std::vector<BadInput> inputs = {
        {"null", L"", true},
        {"empty", L""},
        {"\".\"", L"."},
        {"\"..\"", L".."},
        {"\"/\"", L"/"},
        {"\"\\\"", L"\\"},
        {"\"C:\"", L"C:"},
        {"\"C:\\\"", L"C:\\"},
        {"a trailing separator", L"d/"},
        {"a trailing backslash", L"d\\"},
        {"a doubled separator", L"d//x.txt"},
        {"mixed separators", L"d/e\\y.txt"},
        {"a trailing dot", L"f.txt."},
        {"a trailing space", L"f.txt "},
        {"\"*\"", L"*"},
        {"\"?\"", L"?"},
        {"a name of 259 units", std::wstring(259, L'n')},
        {"a name of 260 units", std::wstring(260, L'n')},
        {"a name of 261 units", std::wstring(261, L'n')},
        {"a name of 5000 units", std::wstring(5000, L'n')},
        {"a path of 259 units", DeepPath(259)},
        {"a path of 261 units", DeepPath(261)},
        {"a path of 5000 units", DeepPath(5000)},
        {"accented Latin", L"d/caf\u00e9 \u00e0 l'\u00e9t\u00e9.txt"},
        {"CJK", L"\u65e5\u672c\u8a9e/\u6587\u4ef6.txt"},
        {"an emoji", L"d/\U0001F600.txt"},
    };
#ifdef _WIN32
    // UTF-16 units that stand for no character.
    inputs.push_back({"a lone high surrogate", std::wstring(L"d/x") + wchar_t(0xD800) + L".txt"});
    inputs.push_back({"a lone low surrogate", std::wstring(1, wchar_t(0xDC00))});
#else
    // UTF-32 units that stand for no character.
    inputs.push_back({"a code point beyond U+10FFFF", std::wstring(L"d/x") + wchar_t(0x110000)});
    inputs.push_back({"a surrogate code point", std::wstring(1, wchar_t(0xD800))});
#endif
    return inputs;
}

// The path made absolute as the platform makes it (on Windows a drive's own current
// directory for "C:", the current drive's root for "\\"), so that the standard library reads
// it as the platform's calls do.
fs::path Absolute(const std::wstring& text) {
    std::error_code error;
    fs::path absolute = fs::absolute(PlatformPath(text), error);
    return error ? PlatformPath(text) : absolute;
}

// One case: a fresh tree in the current directory, a fresh handler under test, and the
// oracle, which reads paths through the standard library as the platform reads them.
class Case {
public:
    Case(const fs::path& scratch, const BadInput& input) : input(input), handler(scratch) {}

    KString Text() const { return KString(input.null ? nullptr : input.text.c_str()); }
    // The pointer argument: null for the null input.
    KString* Pointer(KString& text) const { return input.null ? nullptr : &text; }

    fs::path Oracle() const { return Absolute(input.text); }
    bool Exists() const {
        std::error_code error;
        return !input.null && !input.text.empty() &&
               fs::exists(fs::symlink_status(Oracle(), error));
    }
    bool IsDirectory() const {
        std::error_code error;
        return !input.null && !input.text.empty() && fs::is_directory(Oracle(), error);
    }
    bool IsFile() const {
        std::error_code error;
        return !input.null && !input.text.empty() && fs::is_regular_file(Oracle(), error);
    }

    const BadInput& input;
    ConfinedHandler handler;
};

std::string Content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HasWildcard(const std::wstring& text) {
    return text.find_first_of(L"*?") != std::wstring::npos;
}

// What may change, of a file system outside the scratch directory.
enum class Outside {
    Runs,             // reads only
    RunsWhenExisting, // makes only what is missing, so an existing entry is safe
    Skipped,          // could change what it names
};

struct PathOperation {
    std::string name;
    Outside outside;
    std::function<void(Case&)> run; // runs the operation and checks it
};

// The entries of the directory that a listing reports: its subdirectories with "." and
// "..", or its other entries.
std::set<std::wstring> Listing(const fs::path& directory, bool directories) {
    std::set<std::wstring> names;
    std::error_code error;
    if (!fs::is_directory(directory, error))
        return names;
    if (directories)
        names = {L".", L".."};
    for (const auto& entry : fs::directory_iterator(directory, error))
        if (fs::is_directory(entry.status(error)) == directories)
            names.insert(Wide(entry.path().filename()));
    return names;
}

std::vector<PathOperation> Operations() {
    std::vector<PathOperation> operations;
    operations.push_back({"FindFile", Outside::Runs, [](Case& c) {
                              KString name = c.Text();
                              KString* found =
                                  c.handler.FindFile(c.input.null ? nullptr : &name, 0x3F);
                              std::wstring result = found ? found->ToChars() : L"";
                              delete found;
                              if (c.input.text.empty()) {
                                  EXPECT_TRUE(result.empty()) << "found " << Show(result);
                              } else if (!result.empty()) {
                                  // The match's full path, which holds the wildcards of a
                                  // name that has them.
                                  fs::path match = PlatformPath(result);
                                  if (HasWildcard(c.input.text))
                                      match = match.parent_path();
                                  std::error_code error;
                                  EXPECT_TRUE(fs::exists(match, error)) << "found " << Show(result);
                              }
                          }});
    operations.push_back({"IsDirectory", Outside::Runs, [](Case& c) {
                              KString path = c.Text();
                              EXPECT_EQ(c.handler.IsDirectory(c.Pointer(path)), c.IsDirectory());
                          }});
    operations.push_back({"MakeDirectory", Outside::RunsWhenExisting, [](Case& c) {
                              bool existed = c.Exists();
                              KString path = c.Text();
                              bool made = c.handler.MakeDirectory(c.Pointer(path));
                              if (c.input.text.empty()) {
                                  EXPECT_FALSE(made);
                              }
                              if (existed) {
                                  EXPECT_TRUE(made) << "an existing entry gives true";
                              }
                              if (made) {
                                  EXPECT_TRUE(c.Exists()) << "true, and nothing there";
                              }
                          }});
    operations.push_back({"FragmentLibraryPath", Outside::Runs, [](Case& c) {
                              c.handler.FragmentLibraryPath(c.Text());
                              EXPECT_EQ(Show(c.handler.FragmentLibraryPath()), Show(c.input.text));
                          }});
    operations.push_back(
        {"AddShaderPath, AddShaderIncludePath, AddImagePath", Outside::Runs, [](Case& c) {
             c.handler.AddShaderPath(c.Text());
             c.handler.AddShaderIncludePath(c.Text());
             c.handler.AddImagePath(c.Text());
             const std::wstring& text = c.input.text;
             bool ends = !text.empty() && (text.back() == L'/' || text.back() == L'\\');
             std::string entry = Show(ends ? text : text + L"/");
             ASSERT_EQ(c.handler.ShaderPathCount(), 1);
             ASSERT_EQ(c.handler.ShaderIncludePathCount(), 1);
             ASSERT_EQ(c.handler.ImagePathCount(), 1);
             EXPECT_EQ(Show(c.handler.ShaderPath(0)), entry);
             EXPECT_EQ(Show(c.handler.ShaderIncludePath(0)), entry);
             EXPECT_EQ(Show(c.handler.ImagePath(0)), entry);
             // A search along such entries finds what exists or nothing.
             KString name(L"x.txt");
             KString* found = c.handler.FindFile(&name, 0x2C);
             if (found) {
                 std::error_code error;
                 EXPECT_TRUE(fs::exists(PlatformPath(found->ToChars()), error)) << Show(*found);
             }
             delete found;
         }});
    operations.push_back({"DeleteDirectory", Outside::Skipped, [](Case& c) {
                              bool file = c.IsFile();
                              bool deleted = c.handler.DeleteDirectory(c.Text());
                              if (deleted) {
                                  EXPECT_FALSE(c.Exists()) << "true, and the directory stays";
                              }
                              if (file) {
                                  EXPECT_FALSE(deleted) << "a file is no directory";
                                  EXPECT_TRUE(c.IsFile()) << "the file went";
                              }
                          }});
    operations.push_back({"DelFile", Outside::Skipped, [](Case& c) {
                              bool file = c.IsFile();
                              bool directory = c.IsDirectory();
                              bool deleted = c.handler.DelFile(c.Text());
                              if (deleted) {
                                  EXPECT_TRUE(file) << "true for what was no file";
                                  EXPECT_FALSE(c.Exists()) << "true, and the file stays";
                              }
                              if (directory) {
                                  EXPECT_FALSE(deleted);
                                  EXPECT_TRUE(c.IsDirectory()) << "the directory went";
                              }
                          }});
    operations.push_back({"DoFileCopy (from the input)", Outside::Runs, [](Case& c) {
                              bool file = c.IsFile();
                              std::string content = file ? Content(c.Oracle()) : "";
                              bool copied = c.handler.DoFileCopy(c.Text(), KString(L"copy.out"));
                              if (copied) {
                                  EXPECT_TRUE(file) << "copied what is no file";
                                  EXPECT_EQ(Content("copy.out"), content);
                              }
                              EXPECT_EQ(Content("f.txt"), "file");
                          }});
    operations.push_back({"DoFileCopy (onto the input)", Outside::Skipped, [](Case& c) {
                              bool copied = c.handler.DoFileCopy(KString(L"f.txt"), c.Text());
                              if (copied) {
                                  EXPECT_TRUE(c.IsFile()) << "true, and no file there";
                                  EXPECT_EQ(Content(c.Oracle()), "file");
                              }
                              // A target that names the source itself leaves it whole.
                              EXPECT_EQ(Content("f.txt"), "file");
                          }});
    const bool directories[] = {true, false};
    for (bool listDirectories : directories) {
        operations.push_back(
            {std::string("FindFiles (") + (listDirectories ? "directories" : "files") + ")",
             Outside::Runs, [listDirectories](Case& c) {
                 ListOfStrings names;
                 names.Add(KString(L"before"));
                 c.handler.FindFiles(c.Text(), names, listDirectories);
                 ASSERT_GE(names.Count(), 1);
                 EXPECT_EQ(Show(names[0]), "before");
                 // The pattern is the directory followed by "/*", whatever it ends with.
                 fs::path directory = Absolute(c.input.text + L"/");
                 std::set<std::wstring> expected = Listing(directory, listDirectories);
                 for (int i = 1; i < names.Count(); ++i) {
                     std::wstring name = names[i].ToChars();
                     EXPECT_TRUE(!name.empty() && name.find_first_of(L"/\\") == std::wstring::npos)
                         << "not a bare name: " << Show(name);
#ifdef _WIN32
                     // Under wine the drive root that "/" or "C:" names for the module's
                     // enumeration is not always the one that the standard library lists:
                     // only the form of the names is checked there.
                     if (directory == directory.root_path())
                         continue;
#endif
                     EXPECT_EQ(expected.count(name), 1u)
                         << Show(name) << " is not in the listing of " << Show(Wide(directory));
                 }
             }});
    }
    const bool keeps[] = {true, false};
    for (bool keep : keeps) {
        operations.push_back(
            {std::string("NewBinaryIOHandler (keep ") + (keep ? "true" : "false") + ")",
             Outside::Skipped, [keep](Case& c) {
                 KString path = c.Text();
                 IBinaryIOHandler* stream = c.handler.NewBinaryIOHandler(path, keep);
                 ASSERT_NE(stream, nullptr);
                 EXPECT_EQ(Show(path), Show(c.input.text)) << "the path changed";
                 char buffer[4] = {};
                 if (stream->Size() == 0xFFFFFFFF) {
                     EXPECT_EQ(stream->ReadBytes(buffer, 4), 0);
                     EXPECT_EQ(stream->WriteBytes("zz", 2), 0);
                     EXPECT_NE(stream->Seek(0), 0);
                     stream->Delete();
                     return;
                 }
                 EXPECT_EQ(stream->WriteBytes("zz", 2), 2);
                 EXPECT_EQ(stream->Seek(0), 0);
                 EXPECT_EQ(stream->ReadBytes(buffer, 2), 2);
                 stream->Delete();
                 if (keep) {
                     EXPECT_TRUE(c.IsFile()) << "a kept file is gone";
                 } else {
                     EXPECT_FALSE(c.Exists()) << "a temporary file stayed";
                 }
             }});
    }
    // Registered paths reach deletion only through the installed handler, which is confined
    // as the handler under test is.
    operations.push_back({"RegisterTempFile", Outside::Runs, [](Case& c) {
                              bool file = c.IsFile();
                              c.handler.RegisterTempFile(c.Text());
                              c.handler.RegisterTempFile(c.Text());
                              auto* installed = static_cast<ConfinedHandler*>(Sys::FileHandler());
                              std::size_t refusedBefore = installed->refused.size();
                              c.handler.Clear();
                              if (file) {
                                  EXPECT_FALSE(c.Exists()) << "a registered file stayed";
                              }
                              EXPECT_LE(installed->refused.size(), refusedBefore + 1);
                          }});
    operations.push_back({"UnregisterTempFile", Outside::Runs, [](Case& c) {
                              c.handler.UnregisterTempFile(c.Text());
                              c.handler.RegisterTempFile(c.Text());
                              c.handler.UnregisterTempFile(c.Text());
                              bool existed = c.Exists();
                              c.handler.Clear();
                              EXPECT_EQ(c.Exists(), existed) << "an unregistered path was deleted";
                          }});
    operations.push_back({"TempFileName (the input as the name)", Outside::Runs, [](Case& c) {
                              KString name = c.Text();
                              if (c.handler.TempFileName(name)) {
                                  std::error_code error;
                                  fs::path made = PlatformPath(name.ToChars());
                                  EXPECT_TRUE(fs::is_regular_file(made, error)) << Show(name);
                                  EXPECT_EQ(fs::file_size(made, error), 0u);
                              } else {
                                  EXPECT_EQ(Show(name), Show(c.input.text));
                              }
                          }});
    return operations;
}

// The names directly in a directory; for the roots that no case may touch.
std::set<std::wstring> NamesIn(const fs::path& directory) {
    std::set<std::wstring> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error))
        names.insert(Wide(entry.path().filename()));
    return names;
}

// Everything below the root but the scratch directory parent/scratch, which the walk does
// not enter: the cases leave paths there longer than some platforms can walk.
std::set<std::string> OutsideScratch(const fs::path& root) {
    std::set<std::string> entries;
    std::error_code error;
    fs::recursive_directory_iterator walk(root, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        std::string name = Show(Wide(walk->path().lexically_relative(root)));
        if (name == "parent/scratch") {
            walk.disable_recursion_pending();
            continue;
        }
        bool directory = walk->is_directory(error);
        entries.insert(name + (directory ? "/" : "=" + Content(walk->path())));
    }
    EXPECT_FALSE(error) << "cannot walk " << Show(Wide(root)) << ": " << error.message();
    return entries;
}

// Removes the tree. Wine makes directories whose full paths are longer than the classic
// limit, which the Windows runtime's own removal cannot reach; the handler's delete walk,
// which made them, then removes them.
void RemoveTree(const fs::path& tree) {
    std::error_code error;
    fs::remove_all(tree, error);
    if (error) {
        ZYLFileHandler remover;
        remover.DeleteDirectory(KString(Wide(fs::absolute(tree, error)).c_str()));
    }
    ASSERT_FALSE(fs::exists(tree, error)) << "cannot remove " << Show(Wide(tree));
}

class BadInputTest : public ScratchTest {
protected:
    fs::path Scratch() const { return PlatformPath(At(L"parent/scratch")); }

    // The tree that every case starts from, in the scratch's directory cwd, which is then
    // the current directory.
    void Rebuild() {
        fs::current_path(PlatformPath(Root()));
        RemoveTree(Scratch());
        WriteFile(L"parent/scratch/cwd/f.txt", "file");
        WriteFile(L"parent/scratch/cwd/d/x.txt", "x");
        WriteFile(L"parent/scratch/cwd/d/e/y.txt", "y");
        MakeDirs(L"parent/scratch/temp");
        fs::current_path(Scratch() / "cwd");
    }
};

TEST_F(BadInputTest, EveryPathOperationFailsOrDoesWhatItSaysInsideTheScratch) {
    WriteFile(L"parent/sentinel.txt", "outside the scratch");
    const std::set<std::string> outside = OutsideScratch(PlatformPath(Root()));
    ASSERT_EQ(outside.count("parent/sentinel.txt=outside the scratch"), 1u);
    // The roots that "/", "\\" and "C:\\" name from here and from the scratch.
    const fs::path roots[] = {fs::absolute(PlatformPath(L"/")), PlatformPath(Root()).root_path(),
                              PlatformPath(L"C:\\")};
    std::vector<std::set<std::wstring>> rootNames;
    for (const fs::path& root : roots)
        rootNames.push_back(NamesIn(root));

    CurrentDirectoryScope back(PlatformPath(Root()));
    Sys::SetApplicationTempDirectory(KString((At(L"parent/scratch/temp/")).c_str()));
    ConfinedHandler installed(Scratch());
    InstalledHandlerScope installation(&installed);

    std::vector<BadInput> inputs = Inputs();
    std::vector<PathOperation> operations = Operations();
    int run = 0, skipped = 0;
    for (const BadInput& input : inputs) {
        SCOPED_TRACE("input " + input.label);
        for (const PathOperation& operation : operations) {
            SCOPED_TRACE(operation.name);
            Rebuild();
            std::int64_t live = HeapOperators::LiveCount();
            {
                Case c(Scratch(), input);
                bool inside = input.text.empty() || c.handler.Inside(input.text);
                if (!inside && (operation.outside == Outside::Skipped ||
                                (operation.outside == Outside::RunsWhenExisting && !c.Exists()))) {
                    ++skipped; // it names a place outside the scratch, which no test may change
                    continue;
                }
                ++run;
                operation.run(c);
            }
            EXPECT_EQ(HeapOperators::LiveCount(), live) << "host-heap blocks left";
            fs::current_path(PlatformPath(Root()));
            EXPECT_EQ(OutsideScratch(PlatformPath(Root())), outside) << "changed outside";
        }
    }
    fs::current_path(PlatformPath(Root()));
    RemoveTree(Scratch());
    for (std::size_t i = 0; i < rootNames.size(); ++i)
        EXPECT_EQ(NamesIn(roots[i]), rootNames[i]) << "a root changed: " << Show(Wide(roots[i]));
    std::cout << "bad input: " << inputs.size() << " inputs, " << operations.size()
              << " operations, " << run << " cases run, " << skipped
              << " skipped as they name a place outside the scratch, " << installed.refused.size()
              << " deletions refused outside it" << std::endl;
}

} // namespace
} // namespace zyltest

// The module's side of each benchmark: the operation a host would call, on the input that
// the runner prepared.
#include "Workloads.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "PeerLoops.h"
#include "Report.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/Text.h"

namespace zylbench {
namespace {

using ZYL::Devices::IBinaryIOHandler;
using ZYL::Devices::IFileHandler;
using ZYL::Devices::Sys;
using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;
using Args = std::vector<std::string>;

KString Wide(const std::string& text) {
    zyl::platform::WideText units;
    zyl::platform::FromUtf8(text.data(), text.size(), units);
    return KString(units.Text());
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int DeleteTree(IFileHandler& handler, const Args& args, bool dry) {
    KString path = Wide(args[0]);
    double start = Now();
    bool removed = dry || handler.DeleteDirectory(path);
    Field("seconds", Now() - start);
    EndLine();
    return removed ? 0 : 1;
}

// What a listing's names take as units, the terminating zero included; their UTF-8 size the
// runner knows from the names it made, so nothing per name is added here.
double WideBytes(const ListOfStrings& names) {
    double units = 0;
    for (int i = 0; i < names.Count(); ++i)
        units += static_cast<double>(names[i].GetLen() + 1);
    return units * sizeof(wchar_t);
}

// Runs the listing into a new list, releases the list and prints the result line: "seconds"
// is the listing and the caller's release of its names, as a host that lists a directory
// pays both; "listing" the listing alone. The listing answers false when it failed.
template <typename Listing> int TimedListing(Listing listing, bool dry) {
    auto* names = new ListOfStrings;
    double start = Now();
    bool listed = dry || listing(*names);
    double end = Now();
    int count = names->Count();
    double wideBytes = WideBytes(*names);
    double released = Now();
    delete names;
    double freed = Now();
    Field("seconds", (end - start) + (freed - released));
    Field("listing", end - start);
    Field("names", count);
    Field("name_bytes_wide", wideBytes);
    Field("peak_rss_kib", static_cast<double>(PeakResidentKiB()));
    EndLine();
    return listed && (dry || count > 0) ? 0 : 1;
}

int List(IFileHandler& handler, const Args& args, bool dry) {
    KString directory = Wide(args[0]);
    bool directories = args[1] == "dirs";
    return TimedListing(
        [&](ListOfStrings& names) {
            handler.FindFiles(directory, names, directories);
            return true;
        },
        dry);
}

int ListLoopPeer(IFileHandler&, const Args& args, bool dry) {
    bool directories = args[1] == "dirs";
    return TimedListing(
        [&](ListOfStrings& names) { return ListLoop(args[0].c_str(), directories, names); }, dry);
}

// Each try is one candidate; the search and the C loop both walk all directories for a miss
// and stop at the last for a hit. The search is repeated in the process and the median taken,
// so that one call's first touch of memory does not stand for all.
int FindFileSearch(IFileHandler& handler, const Args& args, bool dry) {
    std::vector<std::string> directories = ReadLines(args[0]);
    for (const std::string& directory : directories)
        handler.AddShaderPath(Wide(directory));
    KString name = Wide(args[1]);
    int repeats = dry ? 0 : std::atoi(args[2].c_str());
    bool found = false;
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        double start = Now();
        KString* path = handler.FindFile(&name, ZYL::Devices::FindInShaderPaths);
        times.push_back(Now() - start);
        found = path != nullptr;
        delete path;
    }
    Field("seconds", Median(times));
    Field("per_try", Median(times) / static_cast<double>(std::max<size_t>(directories.size(), 1)));
    Field("found", found);
    EndLine();
    return 0;
}

int AccessLoopSearch(IFileHandler&, const Args& args, bool dry) {
    std::vector<std::string> directories = ReadLines(args[0]);
    int repeats = dry ? 0 : std::atoi(args[2].c_str());
    bool found = false;
    int tries = 0;
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        double start = Now();
        tries = AccessLoop(directories, args[1], found);
        times.push_back(Now() - start);
    }
    Field("seconds", Median(times));
    Field("per_try", Median(times) / std::max(tries, 1));
    Field("found", found);
    EndLine();
    return 0;
}

int MakeDirectories(IFileHandler& handler, const Args& args, bool dry) {
    std::vector<KString> paths;
    for (const std::string& line : ReadLines(args[0]))
        paths.push_back(Wide(line));
    int failed = 0;
    double start = Now();
    if (!dry)
        for (KString& path : paths)
            failed += !handler.MakeDirectory(&path);
    Field("seconds", Now() - start);
    Field("failed", failed);
    EndLine();
    return failed ? 1 : 0;
}

int Copy(IFileHandler& handler, const Args& args, bool dry) {
    KString source = Wide(args[0]), target = Wide(args[1]);
    double start = Now();
    bool copied = dry || handler.DoFileCopy(source, target);
    Field("seconds", Now() - start);
    EndLine();
    return copied ? 0 : 1;
}

int ExtentCopyLoopPeer(IFileHandler&, const Args& args, bool dry) {
    double start = Now();
    bool copied = dry || ExtentCopyLoop(args[0].c_str(), args[1].c_str());
    Field("seconds", Now() - start);
    EndLine();
    return copied ? 0 : 1;
}

// Copies every source of the list (lines "SOURCE TARGET", one space between) onto its target,
// in one process, the way a host copies many small files.
int CopyMany(IFileHandler& handler, const Args& args, bool dry) {
    std::vector<std::pair<KString, KString>> pairs;
    for (const std::string& line : ReadLines(args[0])) {
        std::size_t space = line.find(' ');
        pairs.emplace_back(Wide(line.substr(0, space)), Wide(line.substr(space + 1)));
    }
    int failed = 0;
    double start = Now();
    if (!dry)
        for (const auto& [source, target] : pairs)
            failed += !handler.DoFileCopy(source, target);
    Field("seconds", Now() - start);
    Field("failed", failed);
    EndLine();
    return failed ? 1 : 0;
}

int CopyLoopPeer(IFileHandler&, const Args& args, bool dry) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& line : ReadLines(args[0])) {
        std::size_t space = line.find(' ');
        pairs.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    int failed = 0;
    double start = Now();
    if (!dry)
        failed = CopyLoop(pairs);
    Field("seconds", Now() - start);
    Field("failed", failed);
    EndLine();
    return failed ? 1 : 0;
}

// Writes total bytes in chunks, seeks back and reads them again, through one stream that
// the module opens for a new file.
int StreamOurs(IFileHandler& handler, const Args& args, bool dry) {
    KString path = Wide(args[0]);
    int chunk = std::atoi(args[1].c_str());
    long long total = dry ? 0 : std::atoll(args[2].c_str());
    std::vector<char> data(static_cast<size_t>(chunk), 'z');
    double start = Now();
    IBinaryIOHandler* stream = handler.NewBinaryIOHandler(path, true);
    bool ok = stream && stream->Size() != 0xFFFFFFFFu;
    for (long long done = 0; ok && done < total; done += chunk)
        ok = stream->WriteBytes(data.data(), chunk) == chunk;
    ok = ok && stream->Seek(0) == 0;
    for (long long done = 0; ok && done < total; done += chunk)
        ok = stream->ReadBytes(data.data(), chunk) == chunk;
    if (stream) {
        stream->Close();
        stream->Delete();
    }
    Field("seconds", Now() - start);
    EndLine();
    return ok ? 0 : 1;
}

int StreamStdio(IFileHandler&, const Args& args, bool dry) {
    double seconds = 0;
    bool ok = StdioLoop(args[0].c_str(), std::atol(args[1].c_str()),
                        dry ? 0 : std::atoll(args[2].c_str()), seconds);
    Field("seconds", seconds);
    EndLine();
    return ok ? 0 : 1;
}

// The temp root is the application's temporary directory, so the sweep works on the
// prepared tree and nowhere else.
int Sweep(IFileHandler& handler, const Args& args, bool dry) {
    Sys::SetApplicationTempDirectory(Wide(args[0]));
    double start = Now();
    if (!dry)
        handler.ClearTempDirectory();
    Field("seconds", Now() - start);
    EndLine();
    return 0;
}

// Calls TempFileName count times in one activated directory and times the first and the
// last window of calls.
int TempNames(IFileHandler& handler, const Args& args, bool dry) {
    Sys::SetApplicationTempDirectory(Wide(args[0]));
    int count = dry ? 0 : std::atoi(args[1].c_str());
    int window = std::atoi(args[2].c_str());
    delete handler.GetActivatedTempDir();
    double first = 0, last = 0, start = Now(), windowStart = start;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (i == count - window)
            windowStart = Now();
        KString name;
        failed += !handler.TempFileName(name);
        if (i + 1 == window)
            first = Now() - start;
    }
    if (count)
        last = Now() - windowStart;
    Field("seconds", Now() - start);
    Field("first", first);
    Field("last", last);
    Field("failed", failed);
    EndLine();
    // The handler deletes its activated directory when it goes; that is not part of the calls.
    return failed ? 1 : 0;
}

} // namespace

const std::vector<Workload>& AllWorkloads() {
    static const std::vector<Workload> workloads = {
        {"delete-tree", "DIR", DeleteTree},
        {"list", "DIR dirs|files", List},
        {"list-loop", "DIR dirs|files", ListLoopPeer},
        {"find-file", "DIRLIST NAME REPEATS", FindFileSearch},
        {"access-loop", "DIRLIST NAME REPEATS", AccessLoopSearch},
        {"make-dirs", "PATHLIST", MakeDirectories},
        {"copy", "SOURCE TARGET", Copy},
        {"extent-copy-loop", "SOURCE TARGET", ExtentCopyLoopPeer},
        {"copy-many", "PAIRLIST", CopyMany},
        {"copy-loop", "PAIRLIST", CopyLoopPeer},
        {"stream-ours", "FILE CHUNK TOTAL", StreamOurs},
        {"stream-stdio", "FILE CHUNK TOTAL", StreamStdio},
        {"sweep", "TEMPROOT/", Sweep},
        {"temp-names", "TEMPROOT/ COUNT WINDOW", TempNames},
    };
    return workloads;
}

} // namespace zylbench

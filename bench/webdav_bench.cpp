// Web folders against lighttpd on 127.0.0.1 (the tests' server): each benchmark runs, in each
// iteration and in this order, ours, its floor (libcurl driven directly in this process with the
// same request, a listing's answer read into entries by libxml2's SAX parser as it arrives:
// floor_ms, and ratio = ours over the floor) and the curl program fetching the same (curl_ms,
// curl_ratio); each ratio the median of the iterations' own, with its quartiles (_q1, _q3). rss_growth_MB is how much the process's peak memory grew over its first
// transfer (for a listing, one untimed before the timed ones). ListingNear64MiB lists a folder
// whose answer is just under the
// listing's cap (60 MiB) from a server of the tests' own: /0 of 10,000 entries, each with a
// dead property of 6 KB, /1 of 320,000 small entries (entries_MB: what the entries' texts
// alone take, as read and in the folder's nodes).
#include "bench_folder.h"
#include "paired_timing.h"
#include "webdav_listing_floor.h"

#include "cs/cs_module.h"
#include "cs/cs_url_transfer.h"
#include "cs/web_folder_collection.h"
#include "webdav/tests/dav_server.h"
#include "webdav/tests/hostile_server.h"

#include <curl/curl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace
{
namespace fs = std::filesystem;

class BenchApplication : public CSModule
{
  public:
    std::u16string GetResourcePrefix() const override { return u"vaultpick_res_"; }
};
BenchApplication application;

constexpr size_t bigSize = size_t(100) << 20;
constexpr int manyDocuments = 10000;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// One server and its documents for the whole run.
struct Setup {
    BenchFolder temporary{"webdav_bench"};
    const fs::path& folder = temporary.path;
    std::unique_ptr<webdav_test::DavServer> server;
    Setup()
    {
        fs::create_directories(folder / "local");
        server = std::make_unique<webdav_test::DavServer>(folder.string());
        {
            std::ofstream big(server->File("/rw/big.bin"), std::ios::binary);
            std::string block(1 << 20, '\0');
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = char(i * 131 % 251);
            for (size_t written = 0; written < bigSize; written += block.size())
                big.write(block.data(), std::streamsize(block.size()));
        }
        fs::copy_file(server->File("/rw/big.bin"), folder / "local" / "up.bin");
        writeManyReports(server->File("/rw/many"), manyDocuments);
    }
    // The server stops before its folder goes.
    ~Setup() { server.reset(); }
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// Resident memory now, from /proc/self/statm.
double currentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

int run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Ours, the floor and the curl program in each iteration, in that order, each on a heap with
// no freed memory kept (as bench::Paired runs its pairs). Each ratio is the median of the
// iterations' own, with its quartiles.
class Triple
{
  public:
    template <class Ours, class Floor, class Program>
    void run(benchmark::State& state, Ours&& ours, Floor&& floor, Program&& program)
    {
        const double o = bench::secondsOnReleasedHeap(ours);
        const double f = bench::secondsOnReleasedHeap(floor);
        const double c = bench::secondsOnReleasedHeap(program);
        paired_.add(state, o, f);
        if (c > 0)
            curlRatios_.push_back(o / c);
        curl_.push_back(c);
    }
    void report(benchmark::State& state) const
    {
        paired_.reportPairRatios(state);
        state.counters["curl_ms"] = bench::median(curl_) * 1e3;
        state.counters["curl_ratio"] = bench::median(curlRatios_);
        state.counters["curl_ratio_q1"] = bench::quantile(curlRatios_, 0.25);
        state.counters["curl_ratio_q3"] = bench::quantile(curlRatios_, 0.75);
    }

  private:
    bench::Paired paired_;
    std::vector<double> curl_, curlRatios_;
};

// libcurl as the floor: the same request on a fresh handle, the body to `out` (none: dropped).
struct CurlFloor {
    static size_t toFile(char* data, size_t size, size_t count, void* out)
    {
        return out ? std::fwrite(data, size, count, static_cast<FILE*>(out)) * size : size * count;
    }
    static void get(const std::string& url, const fs::path& to)
    {
        FILE* out = std::fopen(to.c_str(), "wb");
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &toFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
        curl_easy_perform(h);
        curl_easy_cleanup(h);
        std::fclose(out);
    }
    static void put(const fs::path& from, const std::string& url)
    {
        FILE* in = std::fopen(from.c_str(), "rb");
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READDATA, in);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(fs::file_size(from)));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &toFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
        curl_easy_perform(h);
        curl_easy_cleanup(h);
        std::fclose(in);
    }
};

using bench::propfindBody;

std::u16string u16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

void Download100MB(benchmark::State& state)
{
    Setup& s = setup();
    const std::string url = s.server->Url("/rw/big.bin");
    const fs::path ours = s.folder / "local" / "down.bin";
    const fs::path theirs = s.folder / "local" / "curl.bin";
    const fs::path floor = s.folder / "local" / "floor.bin";
    const double before = peakMegabytes();
    Triple timing;
    for (auto _ : state)
        timing.run(
            state, [&] { benchmark::DoNotOptimize(cs::DownloadUrlToFile(u16(url), ours.u16string())); },
            [&] { CurlFloor::get(url, floor); },
            [&] { run("curl -s -o '" + theirs.string() + "' '" + url + "'"); });
    timing.report(state);
    state.counters["rss_growth_MB"] = peakMegabytes() - before;
    state.counters["ok"] = fs::file_size(ours) == bigSize;
}
BENCHMARK(Download100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void Upload100MB(benchmark::State& state)
{
    Setup& s = setup();
    const fs::path local = s.folder / "local" / "up.bin";
    const double before = peakMegabytes();
    Triple timing;
    for (auto _ : state)
        timing.run(
            state,
            [&] {
                benchmark::DoNotOptimize(
                    cs::UploadFileToUrl(local.u16string(), u16(s.server->Url("/rw/ours.bin"))));
            },
            [&] { CurlFloor::put(local, s.server->Url("/rw/floor.bin")); },
            [&] { run("curl -s -T '" + local.string() + "' '" + s.server->Url("/rw/curl.bin") + "'"); });
    timing.report(state);
    state.counters["rss_growth_MB"] = peakMegabytes() - before;
    state.counters["ok"] = fs::file_size(s.server->File("/rw/ours.bin")) == bigSize;
}
BENCHMARK(Upload100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void EnumerateTenThousand(benchmark::State& state)
{
    Setup& s = setup();
    CWebFolderCollection root;
    CWebFolderCollection many(&root, u"many", u16(s.server->Url("/rw/many/")), true);
    std::optional<bench::PlainListing> floorListing;
    Triple timing;
    for (auto _ : state)
        timing.run(
            state, [&] { benchmark::DoNotOptimize(many.EnumerateChildren()); },
            [&] { bench::PlainRelist(floorListing, s.server->Url("/rw/many/"), propfindBody); },
            [&] {
                run("curl -s -o /dev/null -X PROPFIND -H 'Depth: 1' -H 'Content-Type: application/xml' "
                    "--data '" +
                    propfindBody + "' '" + s.server->Url("/rw/many/") + "'");
            });
    timing.report(state);
    state.counters["children"] = many.ChildCount();
}
BENCHMARK(EnumerateTenThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// About 60 MiB: `count` documents, each with a dead property making up the size.
std::string nearCapListing(int count, size_t padded, double& entriesMegabytes)
{
    const std::string padding =
        padded ? "<x:pad xmlns:x=\"urn:bench\">" + std::string(padded, 'p') + "</x:pad>" : std::string();
    std::string body = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
    size_t texts = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Report%20" + std::to_string(i) + ".rpt";
        body += "<D:response><D:href>/listing/" + name +
                "</D:href><D:propstat><D:prop><D:getcontentlength>1" + "</D:getcontentlength>" + padding +
                "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>" + "</D:response>";
        // The address ("http://127.0.0.1:<port>" and the href) and the name, each kept as
        // read (UTF-8) and in the folder's node (UTF-16).
        texts += (std::strlen("http://127.0.0.1:65535/listing/") + name.size() + name.size() - 2) * 3;
    }
    entriesMegabytes = double(texts) / (1 << 20);
    return body + "</D:multistatus>";
}

void ListingNear64MiB(benchmark::State& state)
{
    webdav_test::HostileServer server;
    double entriesMegabytes = 0;
    std::string body = state.range(0) == 0 ? nearCapListing(10000, 6 << 10, entriesMegabytes)
                                           : nearCapListing(320000, 0, entriesMegabytes);
    const double answerMegabytes = double(body.size()) / (1 << 20);
    server.SetListing(std::move(body));
    CWebFolderCollection root;
    CWebFolderCollection folder(&root, u"listing", u16(server.Url("/listing/")), true);
    // The answer itself is in this process (the server's): growth is read from the resident
    // size while and after a first listing runs, untimed, before any other; the timed ones
    // read no memory.
    const double before = currentMegabytes();
    double most = before;
    folder.EnumerateChildren([&](uint64_t, uint64_t) {
        most = std::max(most, currentMegabytes());
        return true;
    });
    most = std::max(most, currentMegabytes());
    std::optional<bench::PlainListing> floorListing;
    Triple timing;
    for (auto _ : state)
        timing.run(
            state, [&] { benchmark::DoNotOptimize(folder.EnumerateChildren()); },
            [&] { bench::PlainRelist(floorListing, server.Url("/listing/"), propfindBody); },
            [&] {
                run("curl -s -o /dev/null -X PROPFIND -H 'Depth: 1' --data '" + propfindBody + "' '" +
                    server.Url("/listing/") + "'");
            });
    timing.report(state);
    state.counters["answer_MB"] = answerMegabytes;
    state.counters["entries_MB"] = entriesMegabytes;
    state.counters["rss_growth_MB"] = most - before;
    state.counters["children"] = folder.ChildCount();
}
BENCHMARK(ListingNear64MiB)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
BENCHMARK_MAIN();

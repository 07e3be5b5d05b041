// Web folders against lighttpd on 127.0.0.1 (the tests' server): each benchmark runs ours and
// the curl program on the same document in each iteration (bench/paired_timing.h).
// rss_growth_MB is how much the process's peak memory grew over its first transfer.
#include "bench_folder.h"
#include "paired_timing.h"

#include "cs_module.h"
#include "cs_url_transfer.h"
#include "dav_server.h"
#include "web_folder_collection.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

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

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::u16string u16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void Download100MB(benchmark::State& state)
{
    Setup& s = setup();
    const std::string url = s.server->Url("/rw/big.bin");
    const fs::path ours = s.folder / "local" / "down.bin";
    const fs::path theirs = s.folder / "local" / "curl.bin";
    const double before = peakMegabytes();
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { benchmark::DoNotOptimize(cs::DownloadUrlToFile(u16(url), ours.u16string())); },
            [&] { run("curl -s -o '" + theirs.string() + "' '" + url + "'"); });
    paired.report(state);
    state.counters["rss_growth_MB"] = peakMegabytes() - before;
    state.counters["ok"] = fs::file_size(ours) == bigSize;
}
BENCHMARK(Download100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void Upload100MB(benchmark::State& state)
{
    Setup& s = setup();
    const fs::path local = s.folder / "local" / "up.bin";
    const double before = peakMegabytes();
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state,
            [&] {
                benchmark::DoNotOptimize(
                    cs::UploadFileToUrl(local.u16string(), u16(s.server->Url("/rw/ours.bin"))));
            },
            [&] { run("curl -s -T '" + local.string() + "' '" + s.server->Url("/rw/curl.bin") + "'"); });
    paired.report(state);
    state.counters["rss_growth_MB"] = peakMegabytes() - before;
    state.counters["ok"] = fs::file_size(s.server->File("/rw/ours.bin")) == bigSize;
}
BENCHMARK(Upload100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void EnumerateTenThousand(benchmark::State& state)
{
    Setup& s = setup();
    CWebFolderCollection root;
    CWebFolderCollection many(&root, u"many", u16(s.server->Url("/rw/many/")), true);
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
                             "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/></D:prop></D:propfind>";
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { benchmark::DoNotOptimize(many.EnumerateChildren()); },
            [&] {
                run("curl -s -o /dev/null -X PROPFIND -H 'Depth: 1' -H 'Content-Type: application/xml' --data '" +
                    body + "' '" + s.server->Url("/rw/many/") + "'");
            });
    paired.report(state);
    state.counters["children"] = many.ChildCount();
}
BENCHMARK(EnumerateTenThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
} // namespace
BENCHMARK_MAIN();

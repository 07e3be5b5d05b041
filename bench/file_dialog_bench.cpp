// The open and save dialog: opened on a folder of 10,000 files until its first screen of
// names is listed; the Web Folders view showing a folder of 10,000 documents of the loopback
// WebDAV server, its enumeration included; the preview pane reading a 1 MiB report.
#include "bench_folder.h"
#include "file_dialog_floor.h"
#include "paired_timing.h"
#include "qt_bench_main.h"

#include "cs_module.h"
#include "dav_server.h"
#include "filedialog/dialog_ids.h"
#include "filedialog/preview_ctrl.h"
#include "filedialog/vaultpick_dialog.h"
#include "filedialog/web_folder_view.h"

#include "docsummary/testing/fixture_writer.h"
#include "docsummary/wmf.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QListView>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;
using namespace docsummary::testing;

class BenchApplication : public CSModule
{
  public:
    std::u16string GetResourcePrefix() const override { return u"vaultpick_res_"; }
};

constexpr int kManyFiles = 10000;
constexpr int kFirstScreen = 30;

// A home of its own (bookmarks naming the server), a folder of many files, two 1 MiB reports.
struct Setup {
    BenchFolder temporary{"file_dialog_bench"};
    const fs::path& folder = temporary.path;
    std::unique_ptr<webdav_test::DavServer> server;
    Setup()
    {
        fs::create_directories(folder / "home" / ".config" / "gtk-3.0");
        writeManyReports(folder / "many", kManyFiles);
        server = std::make_unique<webdav_test::DavServer>((folder / "server").string());
        writeManyReports(server->File("/rw/many"), kManyFiles);
        std::ofstream(folder / "home" / ".config" / "gtk-3.0" / "bookmarks")
            << "dav" << server->Url("/rw/").substr(4) << " Server\n";
        setenv("HOME", (folder / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");

        MetafileWriter drawing;
        drawing.objects(1).record(0x02FC, {0, 0x3020, 0x00C0, 0}).record(0x012D, {0});
        for (int i = 0; i < 2000; ++i)
            drawing.record(0x041B, {int16_t(100 + i % 900), int16_t(200 + i % 1800), int16_t(i % 900),
                                    int16_t(i % 1800)});
        const Bytes summary =
            PropertySetWriter()
                .text(2, "Large report")
                .thumbnail(3, MetafilePicture(docsummary::MM_ANISOTROPIC, 4000, 2000, drawing.bytes()))
                .bytes();
        for (const char* name : {"large1.rpt", "large2.rpt"})
            WriteCompoundDocument(QString::fromStdString((folder / name).string()),
                                  {{kSummaryStream, summary}, {"Contents", Bytes(960 * 1024, 0x5A)}});
    }
    // The server stops before its folder goes.
    ~Setup() { server.reset(); }
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void OpenOnTenThousandFiles(benchmark::State& state)
{
    Setup& s = setup();
    const QString folder = QString::fromStdString((s.folder / "many").string());
    bench::Paired pairs;
    int done = 0;
    for (auto _ : state) {
        // The floor first every other time, so that neither gains from what the other warmed.
        const bool floorFirst = done++ % 2 == 1;
        double floorMs = floorFirst ? bench::PlainFileDialogFirstScreenMs(folder, kFirstScreen) : 0,
               dialogMs = 0;
        {
            const auto start = std::chrono::steady_clock::now();
            CSVaultpick vaultpick(true, "rpt", "", 0, "Reports|*.rpt|", nullptr, 0x1F);
            vaultpick.SetInitialFolder(folder);
            QFileDialog* dialog = vaultpick.SystemDialog();
            dialog->show();
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            // Until the first screen of names is in the list.
            while (!model || !list || list->model()->rowCount(list->rootIndex()) < kFirstScreen)
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            dialogMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            dialog->hide();
        }
        // The dialog is gone before the floor runs: its folder, still being read, would slow
        // the floor down (the floor's own dialog is gone before ours is made).
        if (!floorFirst)
            floorMs = bench::PlainFileDialogFirstScreenMs(folder, kFirstScreen);
        pairs.add(state, dialogMs / 1000, floorMs / 1000);
    }
    pairs.reportPairRatios(state);
}
BENCHMARK(OpenOnTenThousandFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FileDialogPairs());

void WebFoldersTenThousand(benchmark::State& state)
{
    setup();
    CSVaultpick vaultpick(true, "rpt", "", 0, "Reports|*.rpt|", nullptr, 0x1F);
    QFileDialog* dialog = vaultpick.SystemDialog();
    dialog->show();
    vaultpick.OnCommand(vaultpick_ids::kWebFolders);
    WebFolderView* view = vaultpick.WebView();
    // A folder is read off the window's thread: until its list is shown.
    auto waitForRead = [view] {
        while (view->List()->Reading())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    view->OpenByName("Server");
    waitForRead();
    for (auto _ : state) {
        view->OpenByName("many");
        waitForRead();
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["listed"] = view->List()->topLevelItemCount();
        view->OpenParent();
        waitForRead();
        state.ResumeTiming();
    }
}
BENCHMARK(WebFoldersTenThousand)->Unit(benchmark::kMillisecond)->Iterations(7);

void PreviewOfOneMebibyteReport(benchmark::State& state)
{
    Setup& s = setup();
    CSPreviewCtrl pane;
    pane.resize(300, 300);
    pane.show();
    const QString paths[] = {QString::fromStdString((s.folder / "large1.rpt").string()),
                             QString::fromStdString((s.folder / "large2.rpt").string())};
    int next = 0;
    for (auto _ : state)
        pane.SetFile(paths[next++ % 2]);
    state.counters["shown"] = pane.Thumbnail()->isVisible();
    state.counters["file_KiB"] = double(fs::file_size(s.folder / "large1.rpt")) / 1024;
}
BENCHMARK(PreviewOfOneMebibyteReport)->Unit(benchmark::kMillisecond)->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    BenchApplication application;
    return bench::runWithQt<QApplication>(argc, argv);
}

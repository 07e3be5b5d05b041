// The open and save dialog: opened on a folder of 10,000 files until its first screen of
// names is listed; the Web Folders view showing a folder of 10,000 documents of the loopback
// WebDAV server, its enumeration included, beside the same listing read by libcurl and
// libxml2 into a plain QTreeWidget; the preview pane reading a 1 MiB report and drawing its
// thumbnail, beside the same bytes read and the same picture drawn by QPainter.
#include "bench_folder.h"
#include "file_dialog_floor.h"
#include "painter_floor.h"
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "self_timed_pairs.h"
#include "webdav_listing_floor.h"

#include "cs/cs_module.h"
#include "cs/filedialog/dialog_ids.h"
#include "cs/filedialog/preview_ctrl.h"
#include "cs/filedialog/vaultpick_dialog.h"
#include "cs/filedialog/web_folder_view.h"
#include "webdav/tests/dav_server.h"

#include "docsummary/testing/fixture_writer.h"
#include "docsummary/wmf.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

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
    // The reports' summary stream and the drawing of its thumbnail.
    Bytes summary, metafile;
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
        metafile = drawing.bytes();
        summary = PropertySetWriter()
                      .text(2, "Large report")
                      .thumbnail(3, MetafilePicture(docsummary::MM_ANISOTROPIC, 4000, 2000, metafile))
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
    bench::SelfTimedPairs pairs;
    // The dialog is gone before the floor runs: its folder, still being read, would slow the
    // floor down (the floor's own dialog is gone before the next dialog is made).
    const auto dialogSeconds = [&] {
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
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dialog->hide();
        return seconds;
    };
    for (auto _ : state)
        pairs.run(state, dialogSeconds,
                  [&] { return bench::PlainFileDialogFirstScreenMs(folder, kFirstScreen) / 1000; });
    pairs.paired().reportPairRatios(state);
}
BENCHMARK(OpenOnTenThousandFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FileDialogPairs());

// The floor of the Web Folders list: the folder's listing read the plainest way
// (webdav_listing_floor.h), its documents matched against the filter, sorted by name without
// case and put into a plain QTreeWidget of the list's size (name and address, an icon each),
// painted.
class PlainWebList
{
  public:
    explicit PlainWebList(QSize size)
    {
        list_.setColumnCount(2);
        list_.setRootIsDecorated(false);
        list_.resize(size);
        list_.show();
    }
    void open(const std::string& url)
    {
        bench::PlainRelist(listing_, url, bench::propfindBody);
        const QRegularExpression filter(
            QRegularExpression::wildcardToRegularExpression(QStringLiteral("*.rpt")),
            QRegularExpression::CaseInsensitiveOption);
        struct Shown {
            QString name, address;
            bool folder;
        };
        std::vector<Shown> shown;
        for (const auto& entry : listing_->entries()) {
            const QString name = QString::fromStdU16String(entry.name);
            if (entry.folder || filter.match(name).hasMatch())
                shown.push_back({name, QString::fromStdU16String(entry.address), entry.folder});
        }
        std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
            if (a.folder != b.folder)
                return a.folder;
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        const QIcon folderIcon = list_.style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon fileIcon = list_.style()->standardIcon(QStyle::SP_FileIcon);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(qsizetype(shown.size()));
        for (const Shown& entry : shown) {
            auto* row = new QTreeWidgetItem({entry.name, entry.address});
            row->setIcon(0, entry.folder ? folderIcon : fileIcon);
            rows.append(row);
        }
        list_.clear();
        list_.addTopLevelItems(rows);
        QApplication::processEvents();
    }
    int count() const { return list_.topLevelItemCount(); }

  private:
    // Kept as the folder keeps its items.
    std::optional<bench::PlainListing> listing_;
    QTreeWidget list_;
};

void WebFoldersTenThousand(benchmark::State& state)
{
    Setup& s = setup();
    CSVaultpick vaultpick(true, "rpt", "", 0, "Reports|*.rpt|", nullptr, 0x1F);
    QFileDialog* dialog = vaultpick.SystemDialog();
    dialog->show();
    vaultpick.OnCommand(vaultpick_ids::kWebFolders);
    WebFolderView* view = vaultpick.WebView();
    // A folder is read off the window's thread: until its list is shown, the window's thread
    // waiting for events as its event loop does (not spinning beside the reading thread and
    // the server).
    auto waitForRead = [view] {
        while (view->List()->Reading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    view->OpenByName("Server");
    waitForRead();
    PlainWebList plain(view->List()->size());
    const std::string url = s.server->Url("/rw/many/");
    bench::Paired pairs;
    for (auto _ : state) {
        pairs.run(
            state,
            [&] {
                view->OpenByName("many");
                waitForRead();
                QApplication::processEvents();
            },
            [&] { plain.open(url); });
        state.counters["listed"] = view->List()->topLevelItemCount();
        view->OpenParent();
        waitForRead();
    }
    pairs.report(state);
    state.counters["floor_listed"] = plain.count();
}
BENCHMARK(WebFoldersTenThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Where the summary stream's bytes lie in a report (they are written in one run); -1 if not.
qint64 OffsetOf(const fs::path& file, const Bytes& bytes)
{
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = std::search(whole.begin(), whole.end(), bytes.begin(), bytes.end(),
                                [](char a, uint8_t b) { return uint8_t(a) == b; });
    return at == whole.end() ? -1 : qint64(at - whole.begin());
}

// Floor: the summary stream's bytes read from where they lie in the file, and the thumbnail's
// picture drawn on a white bitmap of the same size by a plain loop of its QPainter calls.
void PreviewOfOneMebibyteReport(benchmark::State& state)
{
    Setup& s = setup();
    CSPreviewCtrl pane;
    pane.resize(300, 300);
    pane.show();
    const fs::path files[] = {s.folder / "large1.rpt", s.folder / "large2.rpt"};
    const QString paths[] = {QString::fromStdString(files[0].string()),
                             QString::fromStdString(files[1].string())};
    const qint64 offsets[] = {OffsetOf(files[0], s.summary), OffsetOf(files[1], s.summary)};
    if (offsets[0] < 0 || offsets[1] < 0) {
        state.SkipWithError("the summary is not in one run of bytes");
        return;
    }
    const QSize client = pane.Thumbnail()->size();
    const QSize fitted = CSPreviewCtrl::FitPicture(4000, 2000, client.width(), client.height());
    docsummary::Mapping mapping;
    mapping.mapMode = docsummary::MM_ANISOTROPIC;
    mapping.windowExt = QSize(4000, 2000);
    mapping.viewportExt = fitted;
    const bench::PainterFloor picture(fitted, [&](QPainter& p) {
        docsummary::PlayMetafile({s.metafile.data(), s.metafile.size()}, p, mapping);
    });
    bench::Paired pairs;
    int next = 0;
    for (auto _ : state) {
        const int which = next++ % 2;
        pairs.run(
            state, [&] { pane.SetFile(paths[which]); },
            [&] {
                QFile file(paths[which]);
                file.open(QIODevice::ReadOnly);
                file.seek(offsets[which]);
                benchmark::DoNotOptimize(file.read(qint64(s.summary.size())));
                QImage bitmap(fitted, QImage::Format_RGB32);
                bitmap.fill(Qt::white);
                picture.replay(bitmap);
            });
    }
    pairs.report(state);
    state.counters["shown"] = pane.Thumbnail()->isVisible();
    state.counters["file_KiB"] = double(fs::file_size(files[0])) / 1024;
    state.counters["primitives"] = double(picture.primitives());
}
BENCHMARK(PreviewOfOneMebibyteReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    BenchApplication application;
    return bench::runWithQt<QApplication>(argc, argv);
}

// The file dialog control as a client opens it: ten client pages, the places bar, and a
// folder of 10,000 files, timed from the Open call until the dialog is shown with its first
// screen of names listed.
#include "bench_folder.h"
#include "file_dialog_floor.h"
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "register_module.h"
#include "self_timed_pairs.h"
#include "tests/vaultpick_pages.h"

#include "com/library.h"
#include "com/runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Files written into the "many" folder that the dialog opens on.
constexpr int kManyFiles = 10000;
// Rows the dialog's list view must hold under its root before it counts as listed; the floor waits
// for the same number.
constexpr int kFirstScreen = 30;
constexpr int kPages = 10;

// A registry and a home of its own, the module registered, a folder of many files.
struct Setup {
    BenchFolder temporary{"vaultpick_control_bench"};
    const fs::path& folder = temporary.path;
    Setup()
    {
        fs::create_directories(folder / "registry");
        fs::create_directories(folder / "home" / "Documents");
        writeManyReports(folder / "many", kManyFiles);
        // The registry and home both point into the temporary folder and are set before COM starts
        // and the module is registered; clearing XDG_CONFIG_HOME leaves no configuration folder
        // outside that home.
        setenv("TESMOCAD_REGISTRY_DIR", (folder / "registry").c_str(), 1);
        setenv("HOME", (folder / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        registerModule(VAULTPICK_MODULE);
    }
};

Setup& setup()
{
    // Built on the first call only, so the folder of 10,000 files is written once and shared by
    // every iteration.
    static Setup instance;
    return instance;
}

void OpenWithTenPagesOnTenThousandFiles(benchmark::State& state)
{
    Setup& s = setup();
    // A deque keeps each script at its address as more are added, so the one taken by back() stays
    // put.
    std::deque<vaultpick_test::PageScript> scripts;
    CComPtr<ISVaultpickEx> control;
    CoCreateInstance(CLSID_Vaultpick, nullptr, CLSCTX_INPROC_SERVER, ISVaultpickEx::iid,
                     reinterpret_cast<void**>(control.out()));
    if (!control) {
        state.SkipWithError("the control cannot be made");
        return;
    }
    for (int i = 0; i < kPages; ++i) {
        // Pages are named "Page A" through "Page J" (u'A' + i for i from 0 to 9).
        scripts.emplace_back().name = u"Page " + std::u16string(1, char16_t(u'A' + i));
        LONG id = 0;
        control->AddPage(vaultpick_test::MakePage(scripts.back()).get(), &id);
    }
    const CComBSTR folder((s.folder / "many").u16string());
    int buttons = 0;
    bench::SelfTimedPairs pairs;
    const QString many = QString::fromStdU16String((s.folder / "many").u16string());
    // Times one Open: a zero-interval timer polls each pass of the event loop while Open runs, and
    // once the active modal file dialog is visible with at least kFirstScreen rows listed, it
    // stamps the time, counts the buttons whose object names start with "place" and rejects the
    // dialog.
    const auto openSeconds = [&] {
        const Clock::time_point start = Clock::now();
        Clock::time_point listed = start;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            if (!list || !list->model() || list->model()->rowCount(list->rootIndex()) < kFirstScreen)
                return;
            listed = Clock::now();
            poll.stop();
            buttons = int(
                dialog->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^place"))).size());
            dialog->reject();
        });
        poll.start();
        BSTR path = nullptr;
        control->Open(0, nullptr, CComBSTR(u"Reports|*.rpt|"), CComBSTR(u"rpt"), nullptr, folder, 1, 0,
                      0x10000, 0x3E0000, &path);
        SysFreeString(path);
        // If the poll never saw the listing, listed is still start and the result is zero.
        return std::chrono::duration<double>(listed - start).count();
    };
    for (auto _ : state)
        pairs.run(state, openSeconds,
                  [&] { return bench::PlainFileDialogFirstScreenMs(many, kFirstScreen) / 1000; });
    // Holds the count from the last iteration's dialog.
    state.counters["place_buttons"] = buttons;
    pairs.paired().reportPairRatios(state);
    control.Release();
}
BENCHMARK(OpenWithTenPagesOnTenThousandFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::FileDialogPairs());
} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}

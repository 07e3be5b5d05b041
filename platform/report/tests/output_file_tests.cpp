// Every file the report engine writes where the user names it, as a row: the PDF saved, the
// report printed into a PDF file, and the viewer's own two commands. Each is checked by the
// writer's property under the file watch (userfile/tests/user_file_property.h), and the viewer
// tells the user why a file was not written.
#include "report_fixture.h"
#include "scripted_viewer_dialogs.h"

#include "report/document.h"
#include "report/output.h"
#include "report/viewer.h"
#include "userfile/tests/user_file_property.h"

#include <QPrinter>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using userfile::testing::IsWholePdf;
using userfile::testing::Prepared;

namespace
{

class OutputFileTest : public test_support::ReportFixture
{
  protected:
    QString q(const fs::path& path) { return QString::fromStdString(path.string()); }
};

// The viewer's Print (into the PDF file the user names, as where no printer is installed) or its
// Save as PDF, into `target`; whether it reported success.
bool viewerWrites(report::Report& report, const fs::path& target, bool print)
{
    test_support::ScriptedViewerDialogs dialogs;
    report::Viewer viewer;
    viewer.SetViewerReport(&report);
    (print ? dialogs.printAnswer : dialogs.pdfAnswer) = QString::fromStdString(target.string());
    return viewer.ShowReport() && (print ? viewer.PrintReport() : viewer.SaveAsPdf());
}

// How each output is made to write `target`: true when it reported success.
struct Output {
    const char* what;
    std::function<bool(report::Report& report, const fs::path& target)> write;
};

const Output outputs[] = {
    {"the PDF saved",
     [](report::Report& report, const fs::path& target) {
         return report::WritePdf(report::Document(report), QString::fromStdString(target.string()));
     }},
    {"the report printed into a PDF file",
     [](report::Report& report, const fs::path& target) {
         QPrinter printer(QPrinter::HighResolution);
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(QString::fromStdString(target.string()));
         return report::Print(report::Document(report), printer);
     }},
    {"the viewer's Save as PDF",
     [](report::Report& report, const fs::path& target) { return viewerWrites(report, target, false); }},
    {"the viewer's Print where no printer is installed",
     [](report::Report& report, const fs::path& target) { return viewerWrites(report, target, true); }},
};

TEST_F(OutputFileTest, EveryFileTheEngineWritesIsWholeOrOldAndWrittenThroughTheWriter)
{
    auto report = makeReport(makeDatabase(40));
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.what);
        const fs::path scratch = file(QString::fromUtf8(output.what)).toStdString();
        fs::create_directories(scratch);
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
            scratch,
            [&](const std::string&) {
                return Prepared{
                    [&](const fs::path& target) { return output.write(*report, target); }, {}, IsWholePdf};
            },
            6));
    }
}

// Print and Save as PDF tell the user which file was not written and why, and the file stays:
// a read-only file, one that is no file, a folder that is not there, a full disk. The owner of
// the viewer is handed the file and the writer's own cause, to tell them in its words.
TEST_F(OutputFileTest, TheViewerTellsWhyAFileWasNotWritten)
{
    auto report = makeReport(makeDatabase(40));
    const fs::path folder = file(QStringLiteral("told")).toStdString();
    fs::create_directories(folder / "a folder.pdf");
    std::ofstream(folder / "read-only.pdf") << "earlier";
    fs::permissions(folder / "read-only.pdf", fs::perms(0444));
    std::ofstream(folder / "full.pdf") << "earlier";
    const struct {
        fs::path target;
        const char* reason;
        bool fullDisk;
        userfile::Failure cause;
    } cases[] = {
        {folder / "read-only.pdf", "read-only", false, userfile::Failure::ReadOnlyFile},
        {folder / "a folder.pdf", "not a regular file", false, userfile::Failure::NotRegular},
        {folder / "none" / "x.pdf", "No such file or directory", false, userfile::Failure::Io},
        {folder / "full.pdf", "File too large", true, userfile::Failure::NoSpace},
    };
    for (const auto& c : cases) {
        for (const bool print : {false, true}) {
            SCOPED_TRACE(c.target.string() + (print ? " printed" : " saved"));
            // The viewer runs in a child that may have a full disk; what it told comes back
            // through a file of the test's.
            const fs::path told = folder / "told.txt";
            fs::remove(told);
            const pid_t child = ::fork();
            if (child == 0) {
                if (c.fullDisk) {
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{4096, 4096};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                test_support::ScriptedViewerDialogs dialogs;
                report::Viewer viewer;
                std::optional<report::Viewer::FailureReport> seen;
                viewer.SetFailureHandler([&](const report::Viewer::FailureReport& r) { seen = r; });
                viewer.SetViewerReport(report.get());
                (print ? dialogs.printAnswer : dialogs.pdfAnswer) = q(c.target);
                const bool done = viewer.ShowReport() && (print ? viewer.PrintReport() : viewer.SaveAsPdf());
                {
                    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                    ::setrlimit(RLIMIT_FSIZE, &none);
                    if (seen)
                        std::ofstream(told) << seen->detail.toStdString();
                }
                const bool asFile = seen && seen->failure == report::Viewer::Failure::SavePdf &&
                                    seen->file == q(c.target) && seen->written &&
                                    seen->written->failure() == c.cause;
                ::_exit(!done && asFile ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "not told as a PDF file not written, with its name and the writer's cause";
            std::ifstream in(told);
            const std::string detail((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(detail.find(c.target.string()), std::string::npos) << detail;
            EXPECT_NE(detail.find(c.reason), std::string::npos) << detail;
        }
    }
    std::ifstream kept(folder / "read-only.pdf");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "earlier");
    std::ifstream full(folder / "full.pdf");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(full)), {}), "earlier");
}

} // namespace

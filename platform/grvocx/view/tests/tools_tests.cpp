// The command-line tools given what a user or a script may throw at them: each hostile input
// ends with a one-line message on stderr and exit status 1, never an abort.
#include "grvocx/tests/nested_blocks.h"
#include "userfile/tests/file_watch.h"
#include "userfile/tests/user_file_property.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

struct Outcome {
    int status = -1;
    bool crashed = false;
    QByteArray err;
};

Outcome run(const char* program, const QStringList& args)
{
    QProcess p;
    p.start(QString::fromUtf8(program), args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.exitStatus() != QProcess::NormalExit, p.readAllStandardError()};
}

bool printable(const QByteArray& text)
{
    for (unsigned char c : text)
        if ((c < 0x20 || c >= 0x7F) && c != '\n')
            return false;
    return true;
}

class grvTools : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An empty plan sheet, as a freshly created layer is.
        ASSERT_EQ(run(GRVTOOL, {"sheet", base("empty"), GRVOCX_BLOCK_LIBRARY, "0", "0", "0", "0"}).status, 0);
        // A sheet whose drawing spans more than a double can measure.
        {
            std::ofstream(base("huge.dxf").toStdString()) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n-1."
                                                             "7e308\n20\n-1.7e308\n11\n1.7e308\n21\n1.7e308\n"
                                                             "0\nENDSEC\n0\nEOF\n";
        }
        hugeSheet = run(GRVTOOL, {"sheet", base("huge"), base("huge.dxf"), "0", "0", "0", "0"}).status == 0;
    }
    QString base(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    bool hugeSheet = false;
};

TEST_F(grvTools, HostileInputEndsWithAMessageAndStatusOne)
{
    {
        std::ofstream(base("garbage_Blocchi.dbf").toStdString())
            << std::string("\x03\x7f\x01\xff\x1b[2J", 8) << std::string(600, '\xfe');
    }
    ASSERT_EQ(run(GRVTOOL, {"sheet", base("other"), GRVOCX_BLOCK_LIBRARY, "0", "0", "0", "0"}).status, 0);
    ASSERT_TRUE(QFile::link(base("empty_CBas.dbf"), base("link.dxf")));
    // An import's base whose index alone is there: a pipe (read, it would block for ever) or a file.
    {
        std::ofstream(base("line.dxf").toStdString())
            << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
        std::ofstream(base("indexed.ndx").toStdString()) << "kept";
    }
    ASSERT_EQ(::mkfifo(base("piped.ndx").toLocal8Bit().constData(), 0600), 0);
    const struct {
        const char* what;
        const char* program;
        QStringList args;
    } cases[] = {
        {"grvtool: a count that is no number", GRVTOOL, {"sheet", base("a"), GRVOCX_BLOCK_LIBRARY, "many"}},
        {"grvtool: a count past any int", GRVTOOL, {"sheet", base("b"), GRVOCX_BLOCK_LIBRARY, "99999999999"}},
        {"grvtool: a negative count", GRVTOOL, {"sheet", base("c"), GRVOCX_BLOCK_LIBRARY, "1", "-3"}},
        {"grvtool: a layer file of garbage", GRVTOOL, {"dump", base("garbage_Blocchi")}},
        {"grvtool: an export over its own layer table",
         GRVTOOL,
         {"export", base("empty_Blocchi.dbf"), base("empty_Blocchi")}},
        {"grvtool: an export over another input's index",
         GRVTOOL,
         {"export", dir.filePath("./empty_Blocchi.ndx"), base("empty_Blocchi")}},
        {"grvtool: an export over another table of the same sheet",
         GRVTOOL,
         {"export", base("empty_Loc.dbf"), base("empty_Blocchi")}},
        {"grvtool: an export over another layer's index",
         GRVTOOL,
         {"export", base("other_Blocchi.NDX"), base("empty_Blocchi")}},
        {"grvtool: an export through a link to a layer table",
         GRVTOOL,
         {"export", base("link.dxf"), base("empty_Blocchi")}},
        {"grvtool: an export to a new file named as a layer table",
         GRVTOOL,
         {"export", base("new.Dbf"), base("empty_Blocchi")}},
        {"grvtool: an import onto a base whose index is a pipe",
         GRVTOOL,
         {"import", base("line.dxf"), base("piped")}},
        {"grvtool: an import onto a base whose index exists",
         GRVTOOL,
         {"import", base("line.dxf"), base("indexed")}},
        {"grvview: a count that is no number", GRVVIEW, {"--sample", "x1"}},
        {"grvview: a scale of nothing",
         GRVVIEW,
         {"--sheet", base("empty"), "--pdf", base("s.pdf"), "--scale", "0"}},
        {"grvview: an option without its value", GRVVIEW, {"--sheet"}},
        {"grvview: an empty sheet plotted", GRVVIEW, {"--sheet", base("empty"), "--pdf", base("e.pdf")}},
        {"grvview: a sheet that is not there", GRVVIEW, {"--sheet", base("missing")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.program, c.args);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        EXPECT_FALSE(r.err.contains("stoi"));
        EXPECT_TRUE(printable(r.err)) << r.err.toStdString();
    }
    // The layers an export refused to write over are still layer files, and nothing was made.
    for (const char* layer : {"empty_Blocchi", "empty_Loc", "empty_CBas", "other_Blocchi"})
        EXPECT_EQ(run(GRVTOOL, {"dump", base(layer)}).status, 0) << layer;
    EXPECT_FALSE(QFile::exists(base("new.Dbf")));
    // An import refused leaves no half of a layer file set, and the index there as it was.
    EXPECT_FALSE(QFile::exists(base("piped.dbf")));
    EXPECT_FALSE(QFile::exists(base("indexed.dbf")));
    QFile indexed(base("indexed.ndx"));
    EXPECT_TRUE(indexed.open(QIODevice::ReadOnly) && indexed.readAll() == "kept");
    // Coordinates too far apart to show: said before any window opens.
    if (hugeSheet) {
        const Outcome r = run(GRVVIEW, {"--sheet", base("huge"), "--grab", base("huge.png")});
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("too far apart")) << r.err.toStdString();
    }
}

TEST_F(grvTools, AnEmptySheetIsShownAndANestedDrawingExported)
{
    // The viewer opens an empty layer and closes once it has grabbed its window.
    const Outcome shown = run(GRVVIEW, {"--sheet", base("empty"), "--grab", base("empty.png")});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();

    // Blocks inserted ten times on each of nine levels: the export ends, with every block.
    {
        std::ofstream(base("nested.dxf").toStdString()) << grvocx::test::nestedBlocksDxf(9, 10);
    }
    ASSERT_EQ(run(GRVTOOL, {"sheet", base("n"), base("nested.dxf"), "0", "0", "0", "0"}).status, 0);
    const Outcome exported = run(GRVTOOL, {"export", base("n.dxf"), base("n_Blocchi")});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
}

} // namespace

namespace
{

// What the tools write where the user names it, run as a user runs them: each a row of the
// writer's property under the file watch (userfile/tests/user_file_property.h), which kills the
// tool at each step of its writer and fills its disk.
TEST_F(grvTools, WhatTheToolsWriteIsWholeOrTheOld)
{
    ASSERT_EQ(run(GRVTOOL, {"sheet", base("plan"), GRVOCX_BLOCK_LIBRARY, "40", "30", "4", "10"}).status, 0);
    const std::string plan = base("plan").toStdString();
    const auto wholeDxf = [](const std::string& content) {
        return content.starts_with("0\nSECTION\n") && content.ends_with("0\nENDSEC\n0\nEOF\n");
    };
    const struct {
        const char* what;
        std::function<std::vector<std::string>(const std::string& target)> command;
        std::function<bool(const std::string&)> whole;
    } rows[] = {
        {"grvtool export",
         [&](const std::string& target) {
             return std::vector<std::string>{
                 GRVTOOL,       "export",      target, plan + "_Blocchi", plan + "_Etichette",
                 plan + "_Loc", plan + "_CBas"};
         },
         wholeDxf},
        {"grvview --pdf",
         [&](const std::string& target) {
             return std::vector<std::string>{GRVVIEW, "--sheet", plan, "--pdf", target};
         },
         userfile::testing::IsWholePdf},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::filesystem::path scratch = dir.filePath(QString::fromUtf8(row.what)).toStdString();
        std::filesystem::create_directories(scratch);
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
            scratch,
            [&](const std::string&) {
                return userfile::testing::Prepared{[&](const std::filesystem::path& target) {
                                                       return userfile::testing::RunProgram(
                                                                  row.command(target.string())) == 0;
                                                   },
                                                   {},
                                                   row.whole};
            },
            6));
    }
}

} // namespace

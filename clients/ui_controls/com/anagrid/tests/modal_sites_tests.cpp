// Every dialog and menu the controls run modally goes through uilib::RunModal: the client's
// code runs in its modal loop and may destroy the window it was opened over or let the
// control go, and only RunModal keeps the command from running on under what went. The
// sources are read and every modal run (exec or popup of a dialog or menu) that is not inside
// a RunModal call is listed with its place. A runner's default (an override that execs the
// window it is handed) is reached only through RunModal and passes; so do event loops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The controls' code, the shared menu and the dialogs they open, from the top of the tree.
const char* const kModalSources[] = {
    "clients/ui_controls/com/anagrid/gridwindow",
    "clients/ui_controls/com/anagrid/gridcontrol",
    "clients/ui_controls/com/anagrid/valuegridcontrol",
    "clients/ui_controls/com/anagrid/editors",
    "clients/ui_controls/com/anagrid/linkeditor",
    "clients/ui_controls/com/anagrid/openreport",
    "libs/cpp/uilib",
};

const std::regex kModalRun(R"((\.|->)(exec|popup)\(|QMenu::exec\()");
// What runs its own loop, not a window: an event loop or the application.
const std::regex kLoop(R"(\b(loop|app|application|QApplication|QCoreApplication)(\.|->|::)exec\()");
// How far back a RunModal call may start for the run to be inside it.
constexpr std::size_t kStatementLines = 4;

bool IsSource(const fs::path& path)
{
    const auto extension = path.extension();
    return extension == ".cpp" || extension == ".h";
}

// Each modal run in the file that bypasses RunModal, as "file:line".
std::vector<std::string> Bypasses(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find("//")));
    std::vector<std::string> found;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        if (!std::regex_search(line, kModalRun) || std::regex_search(line, kLoop) ||
            line.find("override") != std::string::npos)
            continue;
        bool inside = false;
        for (std::size_t back = 0; back <= kStatementLines && back <= at && !inside; ++back)
            inside = lines[at - back].find("RunModal(") != std::string::npos;
        if (!inside)
            found.push_back(file.string() + ":" + std::to_string(at + 1));
    }
    return found;
}

TEST(ModalSites, EveryDialogAndMenuOfTheControlsRunsThroughRunModal)
{
    const fs::path root(TESMOCAD_SOURCE_DIR);
    std::vector<std::string> bypasses;
    int scanned = 0;
    for (const char* dir : kModalSources) {
        ASSERT_TRUE(fs::is_directory(root / dir)) << dir;
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            const std::string path = entry.path().generic_string();
            if (!entry.is_regular_file() || !IsSource(entry.path()) ||
                path.find("/tests/") != std::string::npos || path.find("/demo/") != std::string::npos)
                continue;
            ++scanned;
            for (std::string& bypass : Bypasses(entry.path()))
                bypasses.push_back(std::move(bypass));
        }
    }
    EXPECT_GT(scanned, 50) << "the controls' sources were not found";
    EXPECT_TRUE(bypasses.empty()) << ::testing::PrintToString(bypasses);
}

// The scan itself finds a run that bypasses RunModal, and passes one inside it.
TEST(ModalSites, TheScanTellsABypassFromARunInsideRunModal)
{
    const fs::path file = fs::temp_directory_path() / "modal_sites_sample.cpp";
    {
        std::ofstream out(file);
        out << "void A() {\n"
               "    QDialog dialog(owner);\n"
               "    dialog.exec();\n"
               "    menu->popup(at);\n"
               "    uilib::RunModal(owner, std::make_unique<QDialog>(owner),\n"
               "                    [](QDialog& d) { return d.exec(); });\n"
               "    loop.exec();\n"
               "    // dialog.exec();\n"
               "}\n";
    }
    const auto found = Bypasses(file);
    fs::remove(file);
    ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    EXPECT_NE(found[0].find(":3"), std::string::npos);
    EXPECT_NE(found[1].find(":4"), std::string::npos);
}

} // namespace

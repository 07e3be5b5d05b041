// Every dialog, menu and message box the controls run modally goes through uilib::RunModal:
// the client's code runs in its modal loop and may destroy the window it was opened over or
// let the control go, and only RunModal keeps the command from running on under what went.
// The test programs of the controls watch every loop as it starts, whatever asked for it
// (uilib/testing/loop_watch.h); this reading of the sources sees what no run does: code no
// test reaches, and the runs a test plays by script in place of a loop (a menu through
// PopupMenuRunner, a drag through uilib::DoDragDrop) or that start none on the offscreen
// platform (a QDrag).
// The sources are read and every modal run (exec or popup of a dialog or menu, a message box,
// a static dialog of Qt's) that does not lie inside the parentheses of a RunModal call (the
// lambda handed to it included) is listed with its place. Comments and literals are read as
// blanks. A runner's default (the body of an override that execs the window it is handed) is
// reached only through RunModal and passes; so do event loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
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
    "clients/ui_controls/com/anagrid/excelopener",
    "clients/ui_controls/com/anagrid/sadataobject",
    "libs/cpp/uilib",
};

// A window run modally, a message box, a static dialog of Qt's that runs one, or a drag (its
// loop runs the client's code as any modal window's does; the controls start it by its full
// name, which its own declaration does not have).
const std::regex
    kModalRun(R"((\.|->)\s*(exec|popup)\s*\(|\b\w+::exec\s*\()"
              R"(|\bMsgBox\s*\(|\bShowError(Message)?Box\s*\()"
              R"(|\bQMessageBox\s*::\s*(information|warning|critical|question|about|aboutQt)\s*\()"
              R"(|\b(QFileDialog|QInputDialog)\s*::\s*get\w+\s*\()"
              R"(|\bQColorDialog\s*::\s*getColor\s*\(|\bQFontDialog\s*::\s*getFont\s*\()"
              R"(|\builib::DoDragDrop\s*\()");
// What runs its own loop, not a window: an event loop or the application.
const std::regex
    kLoop(R"(\b(loop|app|application|QApplication|QCoreApplication|QEventLoop)\s*(\.|->|::)\s*exec\s*\()");
const std::regex kRunner(R"(\bRunModal\s*\()");
// Words one of which every modal run holds: only lines with one are matched.
const char* const kModalWords[] = {"exec",        "popup", "MsgBox",    "ShowError",
                                   "QMessageBox", "get",   "DoDragDrop"};

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether `text` holds `word` as a whole word.
bool HoldsWord(const std::string& text, const std::string& word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !IsIdentifierChar(text[at - 1])) &&
            (at + word.size() == text.size() || !IsIdentifierChar(text[at + word.size()])))
            return true;
    return false;
}

// The text with comments and string and character literals blanked, line breaks kept.
std::string Blanked(const std::string& text)
{
    std::string out = text;
    const auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to && at < out.size(); ++at)
            if (out[at] != '\n')
                out[at] = ' ';
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (c == '/' && next == '/') {
            const std::size_t end = text.find('\n', at);
            blank(at, end == std::string::npos ? text.size() : end);
            at = end == std::string::npos ? text.size() : end;
        } else if (c == '/' && next == '*') {
            const std::size_t end = text.find("*/", at + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            blank(at, stop);
            at = stop;
        } else if (c == '"' && at > 0 && text[at - 1] == 'R' &&
                   (at < 2 || !IsIdentifierChar(text[at - 2]) ||
                    std::string("u8UL").find(text[at - 2]) != std::string::npos)) {
            const std::size_t open = text.find('(', at);
            const std::string close = ")" + text.substr(at + 1, open - at - 1) + "\"";
            const std::size_t end = open == std::string::npos ? std::string::npos : text.find(close, open);
            const std::size_t stop = end == std::string::npos ? text.size() : end + close.size();
            blank(at + 1, stop - 1);
            at = stop;
        } else if (c == '"' || (c == '\'' && (at == 0 || !IsIdentifierChar(text[at - 1])))) {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            blank(at + 1, end);
            at = end + 1;
        } else {
            ++at;
        }
    }
    return out;
}

// Where the parenthesis opened at `open` closes (the end of the text when it does not).
std::size_t ClosingParenthesis(const std::string& code, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < code.size(); ++at) {
        if (code[at] == '(')
            ++depth;
        else if (code[at] == ')' && --depth == 0)
            return at;
    }
    return code.size();
}

struct Span {
    std::size_t from, to;
    bool Holds(std::size_t at) const { return from < at && at < to; }
};

// The blocks of the code, from `{` to its `}`, each with whether its head (from the end of
// the statement before) declares an override.
std::vector<std::pair<Span, bool>> Blocks(const std::string& code)
{
    std::vector<std::pair<Span, bool>> blocks;
    std::vector<std::pair<std::size_t, bool>> open;
    std::size_t headFrom = 0;
    for (std::size_t at = 0; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '{') {
            const std::string head = code.substr(headFrom, at - headFrom);
            open.emplace_back(at, HoldsWord(head, "override"));
        } else if (c == '}' && !open.empty()) {
            blocks.push_back({Span{open.back().first, at}, open.back().second});
            open.pop_back();
        }
        if (c == '{' || c == '}' || c == ';')
            headFrom = at + 1;
    }
    for (const auto& [from, isOverride] : open)
        blocks.push_back({Span{from, code.size()}, isOverride});
    return blocks;
}

// Each modal run in `text` that bypasses RunModal, as "name:line".
std::vector<std::string> Bypasses(const std::string& text, const std::string& name)
{
    const std::string code = Blanked(text);
    std::vector<Span> runners;
    const bool callsRunner = code.find("RunModal") != std::string::npos;
    for (auto it = callsRunner ? std::sregex_iterator(code.begin(), code.end(), kRunner)
                               : std::sregex_iterator();
         it != std::sregex_iterator(); ++it) {
        const std::size_t open = std::size_t(it->position() + it->length() - 1);
        runners.push_back(Span{open, ClosingParenthesis(code, open)});
    }
    const auto blocks = Blocks(code);
    std::vector<std::string> found;
    int lineNumber = 0;
    for (std::size_t lineFrom = 0; lineFrom < code.size();) {
        ++lineNumber;
        const std::size_t lineEnd = std::min(code.find('\n', lineFrom), code.size());
        const std::string line = code.substr(lineFrom, lineEnd - lineFrom);
        bool candidate = false;
        for (const char* word : kModalWords)
            candidate = candidate || line.find(word) != std::string::npos;
        for (auto it = candidate ? std::sregex_iterator(line.begin(), line.end(), kModalRun)
                                 : std::sregex_iterator();
             it != std::sregex_iterator(); ++it) {
            if (std::regex_search(line.substr(0, std::size_t(it->position() + it->length())), kLoop))
                continue;
            const std::size_t at = lineFrom + std::size_t(it->position());
            bool inside = false;
            for (const Span& runner : runners)
                inside = inside || runner.Holds(at);
            for (const auto& [block, isOverride] : blocks)
                inside = inside || (isOverride && block.Holds(at));
            if (!inside)
                found.push_back(name + ":" + std::to_string(lineNumber));
        }
        lineFrom = lineEnd + 1;
    }
    return found;
}

bool IsSource(const fs::path& path)
{
    const auto extension = path.extension();
    return extension == ".cpp" || extension == ".h";
}

TEST(ModalSites, EveryDialogMenuAndMessageBoxOfTheControlsRunsThroughRunModal)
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
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            for (std::string& bypass : Bypasses(text.str(), entry.path().string()))
                bypasses.push_back(std::move(bypass));
        }
    }
    EXPECT_GT(scanned, 50) << "the controls' sources were not found";
    EXPECT_TRUE(bypasses.empty()) << ::testing::PrintToString(bypasses);
}

// Planted code: the lines the scan must report, and safe forms it must pass.
struct Planted {
    const char* name;
    const char* code;
    std::vector<int> reported;
};

const Planted kPlanted[] = {
    {"a dialog and a menu run directly",
     "void A() {\n"
     "    QDialog dialog(owner);\n"
     "    dialog.exec();\n"
     "    menu->popup(at);\n"
     "    QMenu::exec(actions, at);\n"
     "}\n",
     {3, 4, 5}},
    {"runs inside the lambda handed to RunModal, over several lines",
     "void A() {\n"
     "    uilib::RunModal(owner, std::make_unique<QDialog>(owner),\n"
     "                    [](QDialog& d) {\n"
     "                        return d.exec();\n"
     "                    });\n"
     "    RunModal(owner, *menu, [&](QMenu& m) { m.popup(at); return true; });\n"
     "    RunModal(owner, [&] { return forms::MsgBox(tr(\")\"), 0, title); });\n"
     "}\n",
     {}},
    {"a RunModal call ended before the run, four lines above",
     "void A() {\n"
     "    uilib::RunModal(owner, *file,\n"
     "                    [](QFileDialog& d) { return d.exec(); });\n"
     "    refresh();\n"
     "    dialog.exec();\n"
     "}\n",
     {5}},
    {"a lambda made apart and handed to RunModal by name",
     "void A() {\n"
     "    const auto run = [](QDialog& d) { return d.exec(); };\n"
     "    RunModal(owner, dialog, run);\n"
     "}\n",
     {2}},
    {"message boxes and static dialogs run directly",
     "void A() {\n"
     "    forms::MsgBox(text, forms::msg::Critical, title);\n"
     "    ShowErrorMessageBox(window_.data(), caption, error);\n"
     "    cs::ShowErrorBox(code, {});\n"
     "    QMessageBox::warning(owner, title, text);\n"
     "    QFileDialog::getOpenFileName(owner);\n"
     "    QInputDialog :: getText(owner, title, label);\n"
     "    QColorDialog::getColor(Qt::red, owner);\n"
     "    QFontDialog::getFont(&ok, owner);\n"
     "}\n",
     {2, 3, 4, 5, 6, 7, 8, 9}},
    {"runs in comments and literals, and event loops",
     "void A() {\n"
     "    // dialog.exec();\n"
     "    /* forms::MsgBox(text, 0, title);\n"
     "       menu.popup(at); */\n"
     "    const char* said = \"dialog.exec()\";\n"
     "    const char* raw = R\"x(menu->popup(at) \" )x\";\n"
     "    loop.exec();\n"
     "    QCoreApplication::exec();\n"
     "    // RunModal(owner, dialog, run);\n"
     "    dialog.exec();\n"
     "}\n",
     {10}},
    {"a runner's default execs what RunModal hands it",
     "class Qt : public Runner {\n"
     "    QAction* Exec(QMenu& menu, const QPoint& at) override { return menu.exec(at); }\n"
     "    int Run(Dialog& dialog) override\n"
     "    {\n"
     "        return dialog.exec();\n"
     "    }\n"
     "    int Other(Dialog& dialog) { return dialog.exec(); }\n"
     "};\n",
     {7}},
};

TEST(ModalSites, TheScanReportsEachBypassAndPassesTheRunsInsideRunModal)
{
    for (const Planted& planted : kPlanted) {
        std::vector<std::string> expected;
        for (int line : planted.reported)
            expected.push_back("sample:" + std::to_string(line));
        EXPECT_EQ(Bypasses(planted.code, "sample"), expected) << planted.name;
    }
}

} // namespace

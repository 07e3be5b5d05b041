// Every call out of a control of the grids family (an event raised, a property notification,
// a call of its model, data source or sinks) runs inside a uilib::CallOut: the client's
// answer may let the control go or end its window, and only the guard keeps the command that
// called out from running on under what went. The sources are read and every such call is
// looked up in the function around it; a call with no guard there, declared before it, is
// listed with its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Where the controls' code is, from the top of the tree.
const char* const kControlSources[] = {
    "clients/ui_controls/com/anagrid/gridwindow",
    "clients/ui_controls/com/anagrid/gridcontrol",
    "clients/ui_controls/com/anagrid/valuegridcontrol",
    "clients/ui_controls/com/anagrid/editors/fieldrange",
    "clients/ui_controls/com/anagrid/editors/multifieldrange",
    "clients/ui_controls/com/anagrid/editors/itemedit",
    "clients/ui_controls/com/anagrid/linkeditor/editor",
    "libs/cpp/uilib/control",
};

// A call out: events raised past the control framework, property and view sinks, and calls
// of what the control was given (its model, source, sinks) by pointer; a member of a record
// that happens to be named so (`record.source->`) is not one. Reference counting and
// interface queries call no client code that can reach the control.
const std::regex kCallOut(
    R"(com::FireEvent\(|->On(Changed|RequestEdit|ViewChange)\()"
    R"(|(^|[^.>\w])(model|model_|source|source_|sink|sink_)(\.get\(\))?->(?!(Release|AddRef|QueryInterface)\())"
    R"(|\b(Model|Source)\(\)->(?!(Release|AddRef|QueryInterface)\())");

// Calls the scan takes for calls out that are none, each with the reason.
struct Exemption {
    const char* file;
    const char* code;
    const char* why;
};
const Exemption kExemptions[] = {
    {"grid_block_view.cpp", "model_->GetGridValue",
     "the copy view reads the value-grid control itself, whose source calls are guarded"},
    {"value_grid_binding.cpp", "source_->Unadvise(listener);",
     "also made by Clear at the control's last release, when nothing is left to keep alive"},
    {"value_grid_control.cpp", "model_->Cut();", "the control's own forwarder, cut at its last release"},
};

bool Exempt(const fs::path& file, const std::string& line)
{
    for (const Exemption& e : kExemptions)
        if (file.filename() == e.file && line.find(e.code) != std::string::npos)
            return true;
    return false;
}

struct Site {
    std::string place;
    std::string line;
};

std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The calls out of one file with no guard between the start of their function and them.
std::vector<Site> UnguardedIn(const fs::path& file)
{
    const std::vector<std::string> lines = Lines(file);
    std::vector<Site> found;
    size_t body = 0; // the line opening the function the scan is in
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "{")
            body = i;
        const std::string code = line.substr(0, line.find("//"));
        if (!std::regex_search(code, kCallOut))
            continue;
        if (Exempt(file, code))
            continue;
        // From the function's signature (a guard may come in as a parameter) to the call.
        size_t from = body;
        while (from > 0 && !lines[from - 1].empty() && lines[from - 1].back() != '}' &&
               lines[from - 1].back() != ';' && lines[from - 1].find("//") == std::string::npos)
            --from;
        bool guarded = false;
        // Only code counts: a guard named in a comment guards nothing.
        for (size_t j = from; j <= i && !guarded; ++j)
            guarded = lines[j].substr(0, lines[j].find("//")).find("CallOut") != std::string::npos;
        if (!guarded)
            found.push_back({file.filename().string() + ":" + std::to_string(i + 1), line});
    }
    return found;
}

TEST(CallOutSites, EveryCallOutOfAControlRunsInsideTheGuard)
{
    const fs::path top(TESMOCAD_SOURCE_DIR);
    size_t files = 0;
    std::vector<Site> unguarded;
    for (const char* directory : kControlSources) {
        ASSERT_TRUE(fs::is_directory(top / directory)) << directory;
        for (const auto& entry : fs::recursive_directory_iterator(top / directory)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" || path.string().find("/tests/") != std::string::npos ||
                path.string().find("/demo/") != std::string::npos)
                continue;
            ++files;
            for (Site& site : UnguardedIn(path))
                unguarded.push_back(std::move(site));
        }
    }
    EXPECT_GT(files, 40u) << "the controls' sources were not found";
    for (const Site& site : unguarded)
        ADD_FAILURE() << site.place << " calls out without a uilib::CallOut:\n" << site.line;
}

// The scan itself: what it takes for a call out and what for its guard.
TEST(CallOutSites, TheScanTellsGuardedCallsFromBareOnes)
{
    struct Case {
        const char* what;
        const char* source;
        size_t unguarded;
    } cases[] = {
        {"a model call alone", "void F()\n{\n    model_->GetValue(1);\n}\n", 1},
        {"a guard handed in",
         "void F(const uilib::CallOut&,\n       IModel* model)\n{\n    model->Get();\n}\n", 0},
        {"a model call after its guard",
         "void F()\n{\n    const uilib::CallOut call(*this);\n    model_->Get();\n}\n", 0},
        {"a guard of another function",
         "void F()\n{\n    CallOut call(*this);\n}\nvoid G()\n{\n    source_->Read();\n}\n", 1},
        {"an event raised past the framework", "void F()\n{\n    com::FireEvent(points, 1, {});\n}\n", 1},
        {"a property sink", "void F()\n{\n    sink->OnChanged(id);\n}\n", 1},
        {"reference counting", "void F()\n{\n    model_->Release();\n    source->AddRef();\n}\n", 0},
        {"a comment", "void F()\n{\n    // model_->Get() is not called here\n}\n", 0},
        {"a guard named only in a comment",
         "void F()\n{\n    // runs inside the caller's CallOut\n    model_->Get();\n}\n", 1},
    };
    const fs::path file = fs::temp_directory_path() / "call_out_sites_case.cpp";
    for (const Case& c : cases) {
        std::ofstream(file) << c.source;
        EXPECT_EQ(UnguardedIn(file).size(), c.unguarded) << c.what;
    }
    fs::remove(file);
}

} // namespace

// Generated from call_out_sites_tests.cpp by the hostile run, with more client interfaces.
// Every call out of a control of the grids family (an event raised, a property notification,
// a call of its model, data source, sinks or of what its model handed it) runs inside a
// uilib::CallOut: the client's answer may let the control go or end its window, and only the
// guard keeps the command that called out from running on under what went. The sources are
// read and every such call is looked up in the function around it; a call with no guard
// there, declared before it, is listed with its place. A guard is known by its type, by a
// helper that opens one, or by an alias of its type that the headers beside the source
// declare (`using ModelGuard = uilib::ModelCallOut<IModel>;`). A client's object is found by its
// type, not only by the usual names: a member or a helper returning one that the headers
// beside a source declare with a client's interface (a pointer, a CComPtr, a held model, a
// list of them)
// is a client's object in every function there; a parameter or local so declared, and every
// name a function declares from one (a copy, a copy of that copy, an element of a list), is
// one within that function.
//
// Asking a client's object for an interface runs its code too (its QueryInterface may let the
// control go): such a query is a call out like any other, and it goes through
// com::QueryClient, which takes a success that hands back no pointer for "no interface". A
// bare `->QueryInterface(` on a client's object is listed, guarded or not. Reference counting
// is left out: most of it is implicit (a CComPtr going out of scope), which a reading of the
// text cannot see, so listing the few written out would prove nothing. A control lets what a
// client gave it go last instead (uilib::HeldModel::Put), once it holds what replaces it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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
// of what the control was given (its model, source, sinks) by pointer, interface queries
// among them; a member of a record that happens to be named so (`record.source->`) is not one.
const std::regex kCallOut(
    R"(com::FireEvent\(|->On(Changed|RequestEdit|ViewChange)\()"
    R"(|(^|[^.>\w])(model|model_|source|source_|sink|sink_)(\.get\(\))?(->|\.QueryInterface\()(?!(Release|AddRef)\())"
    R"(|\b(Model|Source)\(\)->(?!(Release|AddRef)\())"
    R"(|com::QueryClient\(\s*(model|model_|source|source_|sink|sink_|Model\(\)|Source\(\))(\.get\(\))?\s*,)");
// A query of what the control was given by those names that bypasses com::QueryClient.
const std::regex
    kBareQuery(R"((^|[^.>\w])(model|model_|source|source_|sink|sink_)(\.get\(\))?->QueryInterface\()"
               R"(|\b(Model|Source)\(\)->QueryInterface\()");

// The interfaces of what a client gives the controls: their models and data sources, the
// items and lists a model hands out, and the sinks the controls notify.
const char* const kClientInterfaces[] = {
    "IGridValueModel",
    "ISAValueGrid",
    "ISAValueGridRowCells",
    "IFieldRangeEditorModel",
    "IFREStringCollection",
    "IMultiFREditorModel",
    "IEditableMultiFREditorModel",
    "IMultiFRItem",
    "IItemEditModel",
    "IEditItem",
    "ILinkEditorModel",
    "IVLCollection",
    "IVLTable",
    "IVLField",
    "IVLLink",
    "IVLTableLink",
    "IVLObjectWithID",
    "IVLImageListRenderer",
    "IAdviseSink",
    "IPropertyNotifySink",
    // What a container hands a control: its sites and windows, and the streams, storages, bags
    // and undo manager it saves, loads and records the control through.
    "IOleClientSite",
    "IOleInPlaceSite",
    "IOleControlSite",
    "IOleInPlaceFrame",
    "IOleInPlaceUIWindow",
    "IStream",
    "IStorage",
    "IPropertyBag",
    "IOleUndoManager",
    // What else a client hands a control: its font (by reference, or to copy).
    "IFontDisp",
    "IFont",
    // The value grid's visible columns, and the fields and metadata a source or those
    // columns hand out.
    "IQZXFields",
    "IQZXField",
    "IQZXRowsetMetaData",
    // Added by the hostile run: other interfaces a client hands a control.
    "IDispatch",
    "IDataObject",
    "IEnumVARIANT",
    "IEnumFORMATETC",
    "IOleInPlaceSiteEx",
    "IOleInPlaceSiteWindowless",
    "IServiceProvider",
    "IOleContainer",
    "ISimpleFrameSite",
    "IDropTarget",
    "IErrorInfo",
    "IConnectionPointContainer",
};

std::string Code(const std::string& line)
{
    return line.substr(0, line.find("//"));
}

// The names `code` declares with a client interface: a pointer, a CComPtr or held model
// (uilib::HeldModel), a list of CComPtr, a function returning one. With `membersOnly`, only
// members (named with a trailing underscore) and functions: what a class's header lends every
// function of the class.
std::set<std::string> DeclaredNames(const std::vector<std::string>& code, bool membersOnly)
{
    static const std::regex declared = [] {
        std::string types;
        for (const char* type : kClientInterfaces)
            types += std::string(types.empty() ? "" : "|") + type;
        return std::regex(R"((?:(?:CComPtr|HeldModel)<(?:)" + types + R"()>|\b(?:)" + types +
                          R"()\s*\*)>?\s*&?\s*(?:\w+::)?(\w+)\s*([;=({,)\[]))");
    }();
    std::set<std::string> names;
    for (const std::string& line : code) {
        if (std::none_of(std::begin(kClientInterfaces), std::end(kClientInterfaces),
                         [&](const char* type) { return line.find(type) != std::string::npos; }))
            continue;
        for (std::sregex_iterator it(line.begin(), line.end(), declared), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (!membersOnly || name.back() == '_' || (*it)[2] == "(")
                names.insert(name);
        }
    }
    return names;
}

// Whether `name` stands in `line` as a word of its own.
bool Names(const std::string& line, const std::string& name)
{
    for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
        const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if ((at == 0 || !word(line[at - 1])) &&
            (at + name.size() == line.size() || !word(line[at + name.size()])))
            return true;
    }
    return false;
}

// The names one function's code gives a client's object: the class's `members`, those the
// function declares itself (its parameters, its locals), and every name it declares from one
// of those (`auto held = model_;`, `IModel* m(items_[i])`), to the end of the chain.
std::set<std::string> ClientNames(const std::vector<std::string>& code, const std::set<std::string>& members)
{
    std::set<std::string> names = DeclaredNames(code, false);
    for (const std::string& member : members)
        if (std::any_of(code.begin(), code.end(),
                        [&](const std::string& line) { return Names(line, member); }))
            names.insert(member);
    // Copies: a name declared by any type (or auto) from a client's name or an element of one.
    for (size_t before = 0; before != names.size();) {
        before = names.size();
        std::string known;
        for (const std::string& name : names)
            known += std::string(known.empty() ? "" : "|") + name;
        if (known.empty())
            break;
        // The name itself or an element of it: not what a call of it returns.
        const std::string from = R"(\s*(?:)" + known + R"()\b(?!\s*(?:\(|->)))";
        const std::regex copied(R"((?:\bauto\b|[\w>]>|\*|&|\b[A-Z]\w*\b)\s*[&*]?\s*\b(\w+)\s*(?:=|\(|\{))" +
                                from);
        for (const std::string& line : code)
            if (std::any_of(names.begin(), names.end(),
                            [&](const std::string& name) { return Names(line, name); }))
                for (std::sregex_iterator it(line.begin(), line.end(), copied), end; it != end; ++it)
                    names.insert((*it)[1]);
    }
    return names;
}

// The ways a function reaches a client's object by one of `names`. Made once for each set.
struct ClientUse {
    // A call: straight, through an element of a list, through .get() or .p, or on what a
    // helper of that name returns; a query by CComPtr's QueryInterface or com::QueryClient.
    std::regex call;
    // A query that bypasses com::QueryClient (`->QueryInterface(`).
    std::regex bareQuery;
};

const ClientUse& ClientUses(const std::set<std::string>& names)
{
    static std::map<std::set<std::string>, ClientUse> made;
    const auto found = made.find(names);
    if (found != made.end())
        return found->second;
    std::string alternatives;
    for (const std::string& name : names)
        alternatives += std::string(alternatives.empty() ? "" : "|") + name;
    if (alternatives.empty())
        return made.emplace(names, ClientUse{std::regex("(?!)"), std::regex("(?!)")})
            .first->second; // nothing
    const std::string reached = R"((?:)" + alternatives + R"()(\([^()]*\))?(\[[^\]]*\])?(\.get\(\)|\.p)?)";
    return made
        .emplace(names, ClientUse{std::regex(R"((^|[^.>\w]))" + reached +
                                             R"((->(?!(Release|AddRef)\()|\.QueryInterface\())" +
                                             R"(|com::QueryClient\(\s*)" + reached + R"(\s*,)"),
                                  std::regex(R"((^|[^.>\w]))" + reached + R"(->QueryInterface\()")})
        .first->second;
}

// A call of what a helper of another object returns (`window->Table()->put_Dim(...)`), for the
// helpers among `members` (the functions the headers declare returning a client's object).
std::regex HelperOfAnotherCall(const std::set<std::string>& members)
{
    std::string helpers;
    for (const std::string& name : members)
        if (name.back() != '_')
            helpers += std::string(helpers.empty() ? "" : "|") + name;
    if (helpers.empty())
        return std::regex("(?!)"); // nothing
    return std::regex(R"((?:\.|->)(?:)" + helpers + R"()\([^()]*\)(\.get\(\)|\.p)?->(?!(Release|AddRef)\())");
}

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
    {"value_grid_control.cpp", "view->RowCount(&rows);",
     "the copy view is the control's own block of its grid"},
    {"value_grid_control.cpp", "font->QueryInterface(IFontDisp::iid, font_.out());",
     "the control's own default font, which the module made"},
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
    // What is wrong there: a call out with no guard, or a query bypassing com::QueryClient.
    std::string fault;
};

const char kUnguarded[] = "calls out without a uilib::CallOut";
const char kBypass[] = "asks a client's object for an interface without com::QueryClient";

std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The members and functions holding a client's object that the headers beside `file` and
// the file itself declare.
std::set<std::string> MemberNames(const fs::path& file)
{
    std::vector<std::string> code;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const fs::path& path = entry.path();
        if (entry.is_regular_file() && (path.extension() == ".h" || path == file))
            for (const std::string& line : Lines(path))
                code.push_back(Code(line));
    }
    return DeclaredNames(code, true);
}

// The aliases of the guard that the headers beside `file` and the file itself declare
// (`using ModelGuard = uilib::ModelCallOut<IModel>;`): a name the code gives the guard is as
// good as the guard; a name merely like it is not.
std::set<std::string> GuardAliases(const fs::path& file)
{
    static const std::regex alias(R"(\busing\s+(\w+)\s*=\s*(?:\w+::)*(?:Model)?CallOut\b)");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const fs::path& path = entry.path();
        if (entry.is_regular_file() && (path.extension() == ".h" || path == file))
            for (const std::string& line : Lines(path)) {
                const std::string code = Code(line);
                for (std::sregex_iterator it(code.begin(), code.end(), alias), end; it != end; ++it)
                    names.insert((*it)[1]);
            }
    }
    return names;
}

// Whether a line of code holds a guard: the guard's type, a helper opening one
// (`CallOutToModel()`), or an alias of it named as a word of its own. The guard's static
// bookkeeping (`CallOut::SetControl`) opens none.
bool NamesGuard(const std::string& line, const std::set<std::string>& aliases)
{
    static const std::regex bookkeeping(R"(\bCallOut::\w+)");
    const std::string code = std::regex_replace(line, bookkeeping, "");
    return code.find("CallOut") != std::string::npos ||
           std::any_of(aliases.begin(), aliases.end(),
                       [&](const std::string& alias) { return Names(code, alias); });
}

// The first line of the function whose body `body` opens: its signature, where a guard may
// come in as a parameter.
size_t SignatureStart(const std::vector<std::string>& lines, size_t body)
{
    size_t from = body;
    while (from > 0 && !lines[from - 1].empty() && lines[from - 1].back() != '}' &&
           lines[from - 1].back() != ';' && lines[from - 1].find("//") == std::string::npos)
        --from;
    return from;
}

// The calls out of one file with no guard between the start of their function and them.
std::vector<Site> UnguardedIn(const fs::path& file)
{
    const std::vector<std::string> lines = Lines(file);
    const std::set<std::string> members = MemberNames(file);
    const std::set<std::string> guards = GuardAliases(file);
    const ClientUse* client = &ClientUses({});
    const std::regex helperCall = HelperOfAnotherCall(members);
    std::vector<Site> found;
    size_t body = 0; // the line opening the function the scan is in
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "{") {
            body = i;
            // The function's own names, from its signature to its end.
            size_t end = i;
            while (end < lines.size() && lines[end] != "}")
                ++end;
            std::vector<std::string> function;
            for (size_t j = SignatureStart(lines, i); j < end; ++j)
                function.push_back(Code(lines[j]));
            client = &ClientUses(ClientNames(function, members));
        }
        const std::string code = Code(line);
        if (code.find("->") == std::string::npos && code.find("FireEvent") == std::string::npos &&
            code.find("QueryInterface") == std::string::npos && code.find("QueryClient") == std::string::npos)
            continue;
        if (!std::regex_search(code, kCallOut) && !std::regex_search(code, client->call) &&
            !std::regex_search(code, helperCall))
            continue;
        if (Exempt(file, code))
            continue;
        const std::string place = file.filename().string() + ":" + std::to_string(i + 1);
        if (std::regex_search(code, kBareQuery) || std::regex_search(code, client->bareQuery))
            found.push_back({place, line, kBypass});
        // From the function's signature (a guard may come in as a parameter) to the call.
        const size_t from = SignatureStart(lines, body);
        bool guarded = false;
        // Only code counts: a guard named in a comment guards nothing.
        for (size_t j = from; j <= i && !guarded; ++j)
            guarded = NamesGuard(Code(lines[j]), guards);
        if (!guarded)
            found.push_back({place, line, kUnguarded});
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
        ADD_FAILURE() << site.place << " " << site.fault << ":\n" << site.line;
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
        {"the guard's bookkeeping",
         "void F()\n{\n    uilib::CallOut::SetControl(*window, this);\n    model_->Get();\n}\n", 1},
        {"a query of the model alone", "void F()\n{\n    com::QueryClient(model_, held);\n}\n", 1},
        {"a query of the model after its guard",
         "void F()\n{\n    const uilib::CallOut call(*this);\n    com::QueryClient(model_.get(), held);\n}\n",
         0},
        {"a query by CComPtr's QueryInterface", "void F()\n{\n    model_.QueryInterface(held);\n}\n", 1},
        {"a bare query, guarded",
         "void F()\n{\n    const uilib::CallOut call(*this);\n    source->QueryInterface(iid, out);\n}\n", 1},
        {"a bare query, neither guarded nor checked",
         "void F()\n{\n    Model()->QueryInterface(iid, out);\n}\n", 2},
    };
    const fs::path folder = fs::temp_directory_path() / "call_out_sites_cases";
    fs::create_directories(folder);
    const fs::path file = folder / "case.cpp";
    for (const Case& c : cases) {
        std::ofstream(file) << c.source;
        EXPECT_EQ(UnguardedIn(file).size(), c.unguarded) << c.what;
    }
    fs::remove_all(folder);
}

// Calls of a client's object made through other names than the usual ones, each planted in
// a function without a guard (and once with one): the scan finds every one, from the
// declarations of the file and of the headers beside it.
TEST(CallOutSites, TheScanFollowsAClientsObjectThroughEveryName)
{
    const char* const header = "using ModelGuard = uilib::ModelCallOut<IMultiFREditorModel>;\n"
                               "using ModelGuardLock = std::lock_guard<std::mutex>;\n"
                               "class Editor\n{\n    CComPtr<IMultiFREditorModel> model_;\n"
                               "    std::vector<CComPtr<IMultiFRItem>> items_;\n"
                               "    uilib::HeldModel<IMultiFREditorModel>& held_;\n"
                               "    CComPtr<IEditableMultiFREditorModel> editable() const;\n};\n";
    struct Case {
        const char* what;
        const char* body;
        size_t unguarded;
        const char* signature = "void Editor::F()";
    } const cases[] = {
        {"an element of a list of the model's items", "    items_[i]->get_Name(&name);\n", 1},
        {"an element through .p", "    items_[size_t(i)].p->get_Name(&name);\n", 1},
        {"a local copy of the model", "    IMultiFREditorModel* held = model_;\n    held->GetCount(&n);\n",
         1},
        {"an auto copy", "    auto held = model_;\n    held->GetCount(&n);\n", 1},
        {"a copy of a copy", "    const CComPtr<IUnknown> a(model_);\n    auto b = a;\n    b->Release2();\n",
         1},
        {"a copy of an item", "    auto item = items_.back();\n    item->get_Name(&name);\n", 1},
        {"an item taken by index", "    const auto& item = items_[0];\n    item->get_Name(&name);\n", 1},
        {"a helper returning the model", "    editable()->Remove(1);\n", 1},
        {"the helper behind a guard",
         "    const uilib::CallOut call = CallOutOfControl();\n    editable()->Remove(1);\n", 0},
        {"reference counting of a copy", "    auto held = model_;\n    held->AddRef();\n", 0},
        {"an object of the control's own",
         "    CComPtr<IDropTarget> target = dropTarget_;\n    target->DragLeave();\n", 0},
        {"a client's font", "    CComPtr<IFontDisp> font = font_;\n    font->get_Name(&name);\n", 1},
        {"a font asked for its face behind the caller's guard", "    com::QueryClient(font, face);\n", 0,
         "QFont FaceOf(const uilib::CallOut&, IFontDisp* font)"},
        {"a font asked for its face with no guard", "    com::QueryClient(font, face);\n", 1,
         "QFont FaceOf(IFontDisp* font)"},
        {"an undo manager asked bare behind a guard", "    undo->QueryInterface(IUnknown::iid, out);\n", 1,
         "void Offer(const ModelGuard& model, IOleUndoManager* undo)"},
        {"an item asked bare with no guard", "    items_[0].get()->QueryInterface(iid, out);\n", 2},
        {"a layout written to the client's bag", "    bag->Write(name, &value);\n", 1,
         "HRESULT Save(IPropertyBag* bag)"},
        {"a helper handed an item", "    item->GetName(&name);\n", 1,
         "std::u16string NameOf(IEditItem* item)"},
        {"a helper handed the caller's guard", "    item->GetName(&name);\n", 0,
         "std::u16string NameOf(const uilib::CallOut&, IEditItem* item)"},
        {"a parameter's name in another function", "    grid->Resize();\n", 0,
         "void Show(IMultiFRItem* grid)\n{\n}\nvoid Editor::F()"},
        {"a helper handed the guard by its alias", "    item->GetName(&name);\n", 0,
         "std::u16string NameOf(const ModelGuard& model, IEditItem* item)"},
        {"a guard opened by its alias", "    const ModelGuard model(*this, model_);\n    items_[0]->Get();\n",
         0},
        {"a name like the alias", "    ModelGuardian model(*this);\n    items_[0]->Get();\n", 1},
        {"an alias of something else", "    const ModelGuardLock lock(mutex_);\n    items_[0]->Get();\n", 1},
        {"a held model by another name", "    held_->GetCount(&n);\n", 1},
        {"a table's field read by the link editor", "    CComBSTR id;\n    field->get_FieldId(&id);\n", 1,
         "int IndexOf(IVLField* field)"},
        {"a link's ends", "    link->get_FromTable(&from);\n", 1, "void Ends(IVLTableLink* link)"},
        {"what another object's helper returns", "    window->editable()->Remove(1);\n", 1},
        {"a stream the container hands in", "    stream->Write(&version, 4, nullptr);\n", 1,
         "HRESULT Save(IStream* stream)"},
        {"the container's site held for the call",
         "    const CComPtr<IOleInPlaceSite> held = site;\n    held->OnUIActivate();\n", 1,
         "void Activate(IOleInPlaceSite* site)"},
        {"a stream read behind the caller's guard", "    stream->Read(&version, 4, nullptr);\n", 0,
         "HRESULT Read(const uilib::CallOut&, IStream* stream)"},
        {"another object's helper behind a guard",
         "    const ModelGuard model(*this, model_);\n"
         "    window->editable()->Remove(1);\n",
         0},
    };
    const fs::path folder = fs::temp_directory_path() / "call_out_sites_planted";
    fs::create_directories(folder);
    std::ofstream(folder / "editor.h") << header;
    const fs::path file = folder / "editor.cpp";
    for (const Case& c : cases) {
        std::ofstream(file) << c.signature << "\n{\n" << c.body << "}\n";
        EXPECT_EQ(UnguardedIn(file).size(), c.unguarded) << c.what;
    }
    fs::remove_all(folder);
}

} // namespace

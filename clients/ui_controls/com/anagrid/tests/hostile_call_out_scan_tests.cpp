// Planted calls of a client's object made outside the guard, each fed to the call-out scan:
// a row passes when the scan lists the call, and a failing row is one the scan misses.
#include "call_out_sites_tests.cpp"

namespace
{

// Each case is written as editor.cpp in a folder that also holds editor.h, so the header's
// declarations sit beside the file the scan reads.
TEST(HostileCallOutScan, EachPlantedCallIsListed)
{
    // The header declares the guard alias ModelGuard, a macro and an inline helper that call the
    // model, and members holding client interfaces, a held model, a std::function and another
    // window.
    const char* const header = "using ModelGuard = uilib::ModelCallOut<IMultiFREditorModel>;\n"
                               "#define MODEL_CALL(call) model_->call\n"
                               "inline void RefreshOf(IMultiFREditorModel* m) { m->Refresh(); }\n"
                               "class Editor\n{\n    CComPtr<IMultiFREditorModel> model_;\n"
                               "    std::vector<CComPtr<IMultiFRItem>> items_;\n"
                               "    uilib::HeldModel<IMultiFREditorModel> held_;\n"
                               "    std::function<void()> notify_;\n"
                               "    QWidget* otherWindow_;\n};\n";
    // The signature defaults to a member function with no parameters; cases that take a client's
    // object as a parameter give their own.
    struct Case {
        const char* what;
        const char* body;
        const char* signature = "void Editor::F()";
    } const cases[] = {
        {"a reference to the model", "    IMultiFREditorModel& m = *model_;\n    m.Refresh();\n"},
        {"the model dereferenced", "    (*model_).Refresh();\n"},
        {"a range-for over the model's items",
         "    for (const auto& item : items_)\n        item->Refresh();\n"},
        {"a lambda run later from a guarded function",
         "    const uilib::CallOut call(*this);\n    QTimer::singleShot(0, [this] { model_->Refresh(); "
         "});\n"},
        {"a macro from the header", "    MODEL_CALL(Refresh());\n"},
        {"an inline helper of the header", "    RefreshOf(model_);\n"},
        {"a guard in a block closed before the call",
         "    {\n        const uilib::CallOut call(*this);\n    }\n    model_->Refresh();\n"},
        {"a word holding CallOut", "    const bool skipCallOut = true;\n    model_->Refresh();\n"},
        {"a literal holding CallOut", "    Log(\"no CallOut here\");\n    model_->Refresh();\n"},
        {"the client's IDispatch", "    ambient->Invoke(id, iid, 0, DISPATCH_PROPERTYGET, &p, &v, 0, 0);\n",
         "void Editor::F(IDispatch* ambient)"},
        {"the client's data object on a drop", "    data->GetData(&format, &medium);\n",
         "void Editor::Drop(IDataObject* data)"},
        {"an enumerator the model handed out",
         "    CComPtr<IEnumVARIANT> items;\n    items->Next(1, &v, nullptr);\n"},
        {"a CComQIPtr of the model", "    CComQIPtr<IMultiFREditorModel> m(unknown);\n    m->Refresh();\n"},
        {"through this->", "    this->model_->Refresh();\n"},
        {"a call split after the name", "    model_\n        ->Refresh();\n"},
        {"a call through std::invoke", "    std::invoke(&IMultiFREditorModel::Refresh, model_);\n"},
        {"a helper of a header elsewhere", "    SharedHelpers::ModelOf(*this)->Refresh();\n"},
        {"a client's callback kept in a std::function", "    notify_();\n"},
        {"a guard of another window",
         "    const uilib::CallOut call(*otherWindow_);\n    model_->Refresh();\n"},
        {"a model compared by hand instead of the guard's answer",
         "    const uilib::CallOut call(*this);\n    IMultiFREditorModel* before = held_.get();\n"
         "    before->Refresh();\n    if (held_.get() == before)\n        items_[0]->Refresh();\n"},
        {"a guard opened but WindowEnded never asked",
         "    const uilib::CallOut call(*this);\n    model_->Refresh();\n    items_[0]->Refresh();\n"},
    };
    // One folder serves every case: editor.h is written once, editor.cpp is overwritten for each
    // case, and the folder is removed at the end.
    const fs::path folder = fs::temp_directory_path() / "hostile_call_out_planted";
    fs::create_directories(folder);
    std::ofstream(folder / "editor.h") << header;
    const fs::path file = folder / "editor.cpp";
    for (const Case& c : cases) {
        std::ofstream(file) << c.signature << "\n{\n" << c.body << "}\n";
        // EXPECT_GE rather than EXPECT_EQ, so a case counts as found whatever number of sites it
        // gives, as long as there is one.
        EXPECT_GE(UnguardedIn(file).size(), 1u) << c.what << ": missed";
    }
    fs::remove_all(folder);
}

// Where the scan reads: every folder of the grids family's controls.
TEST(HostileCallOutScan, EveryFolderOfTheControlsIsRead)
{
    // A folder counts as read when some entry of kControlSources is a prefix of its path; for
    // example, a folder under libs/cpp/uilib/control would match that entry.
    for (const char* path : {
             "clients/ui_controls/com/anagrid/hostile",
             "clients/ui_controls/com/anagrid/linkeditor/diagram",
             "clients/ui_controls/com/anagrid/linkeditor/schemamodel",
             "clients/ui_controls/com/anagrid/editors/edititems",
             "clients/ui_controls/com/anagrid/editors/treenodes",
             "clients/ui_controls/com/anagrid/valuegrids",
             "clients/ui_controls/com/anagrid/gridengine",
             "clients/ui_controls/com/anagrid/sadataobject",
         }) {
        bool read = false;
        for (const char* dir : kControlSources)
            read = read || std::string(path).rfind(dir, 0) == 0;
        EXPECT_TRUE(read) << path << ": not read by the scan";
    }
}

} // namespace

namespace
{
// The scan's own reading run over the folders it leaves out: what it would list there.
TEST(HostileCallOutScan, TheFoldersLeftOutHoldNoUnguardedCall)
{
    // TESMOCAD_SOURCE_DIR names the top of the tree that the folder paths are relative to.
    const fs::path top(TESMOCAD_SOURCE_DIR);
    // directory_iterator reads only the files directly inside each folder, not its subfolders; a
    // folder that does not exist makes the iterator throw, which fails the test.
    for (const char* directory : {
             "clients/ui_controls/com/anagrid/linkeditor/diagram",
             "clients/ui_controls/com/anagrid/linkeditor/schemamodel",
             "clients/ui_controls/com/anagrid/linkeditor",
             "clients/ui_controls/com/anagrid/editors/edititems",
             "clients/ui_controls/com/anagrid/editors/treenodes",
             "clients/ui_controls/com/anagrid/valuegrids",
             "clients/ui_controls/com/anagrid/gridengine",
             "clients/ui_controls/com/anagrid/sadataobject",
             "clients/ui_controls/com/anagrid/openreport",
             "clients/ui_controls/com/anagrid/excelopener",
         })
        for (const auto& entry : fs::directory_iterator(top / directory)) {
            const fs::path& path = entry.path();
            // Only .cpp files are scanned here.
            if (path.extension() != ".cpp")
                continue;
            // Each site is reported with its folder, place and fault, then the line itself, so the
            // test passes only when no scanned file gives a site.
            for (const Site& site : UnguardedIn(path))
                ADD_FAILURE() << directory << "/" << site.place << " " << site.fault << ":\n" << site.line;
        }
}
} // namespace

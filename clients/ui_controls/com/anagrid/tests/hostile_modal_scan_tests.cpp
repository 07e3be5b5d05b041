// Planted modal runs outside uilib::RunModal, each fed to the modal scan: a row passes when
// the scan lists the run, and a failing row is a spelling the scan misses.
#include "modal_sites_tests.cpp"

namespace
{

struct HostileModal {
    const char* spelling;
    const char* code;
};

const HostileModal kHostileModal[] = {
    {"QDialog::exec through std::invoke", "void A() {\n    std::invoke(&QDialog::exec, dialog);\n}\n"},
    {"QDialog::exec through invokeMethod",
     "void A() {\n    QMetaObject::invokeMethod(&dialog, \"exec\", Qt::DirectConnection);\n}\n"},
    {"a dialog named loop", "void A() {\n    QDialog loop(owner);\n    loop.exec();\n}\n"},
    {"a dialog named app", "void A() {\n    QFileDialog app(owner);\n    app.exec();\n}\n"},
    {"a dialog on the line of an event loop", "void A() {\n    loop.exec(); dialog.exec();\n}\n"},
    {"a message box by an alias of its class",
     "using Box = QMessageBox;\nvoid A() {\n    Box::warning(owner, title, text);\n}\n"},
    {"a message box through a function pointer",
     "void A() {\n    auto show = &QMessageBox::critical;\n    show(owner, title, text, QMessageBox::Ok, "
     "QMessageBox::NoButton);\n}\n"},
    {"pending events", "void A() {\n    QCoreApplication::processEvents();\n}\n"},
    {"posted events sent", "void A() {\n    QCoreApplication::sendPostedEvents();\n}\n"},
    {"the forms layer's pending events", "void A() {\n    forms::DoEvents();\n}\n"},
    {"a modal progress dialog",
     "void A() {\n    QProgressDialog progress(text, {}, 0, 9, owner);\n"
     "    progress.setWindowModality(Qt::ApplicationModal);\n    progress.setValue(2);\n}\n"},
    {"an event loop of another name", "void A() {\n    QEventLoop wait;\n    wait.exec();\n}\n"},
    {"a dialog opened and waited for by a loop",
     "void A() {\n    dialog.open();\n    QEventLoop loop;\n    loop.exec();\n}\n"},
    {"the application's loop", "void A() {\n    QApplication::exec();\n}\n"},
    {"a context menu in an overridden handler",
     "class W : public QWidget {\n    void contextMenuEvent(QContextMenuEvent* e) override\n    {\n"
     "        QMenu menu(this);\n        menu.exec(e->globalPos());\n    }\n};\n"},
    {"a box in a lambda inside an overridden handler",
     "class W : public QWidget {\n    void keyPressEvent(QKeyEvent* e) override\n    {\n"
     "        QTimer::singleShot(0, [this] { QMessageBox::warning(this, t, x); });\n    }\n};\n"},
    {"a static box split after its class",
     "void A() {\n    QMessageBox::\n        warning(owner, title, text);\n}\n"},
    {"a macro from a header elsewhere", "void A() {\n    WARN_USER(owner, text);\n}\n"},
    {"a helper of another library", "void A() {\n    hostilehelper::WaitABit();\n}\n"},
    {"a drag through std::invoke",
     "void A() {\n    std::invoke(&QDrag::exec, drag, Qt::CopyAction, Qt::IgnoreAction);\n}\n"},
};

TEST(HostileModalScan, EachPlantedRunIsListed)
{
    for (const HostileModal& planted : kHostileModal)
        EXPECT_FALSE(Bypasses(planted.code, "planted").empty()) << planted.spelling << ": missed";
}

// Where the scan reads: a new control folder, a folder named demo, and an inline file.
TEST(HostileModalScan, EveryPlaceOfTheControlsCodeIsRead)
{
    const auto scanned = [](const std::string& path) {
        if (path.find("/demo/") != std::string::npos || !IsSource(fs::path(path)))
            return false;
        for (const char* dir : kModalSources)
            if (path.rfind(std::string(dir) + "/", 0) == 0)
                return true;
        return false;
    };
    for (const char* path : {
             "clients/ui_controls/com/anagrid/hostile/hostile_loops.cpp",
             "clients/ui_controls/com/anagrid/gridcontrol/demo/grid_demo.cpp",
             "clients/ui_controls/com/anagrid/gridcontrol/grid_menu.inl",
             "clients/ui_controls/com/anagrid/gridcontrol/grid_menu.hpp",
             "clients/ui_controls/com/anagrid/valuegrids/value_grids.cpp",
             "clients/ui_controls/com/anagrid/editors/edititems/edit_items.cpp",
             "clients/ui_controls/com/anagrid/gridengine/engine.cpp",
             "clients/ui_controls/com/anagrid/help_manager.cpp",
         })
        EXPECT_TRUE(scanned(path)) << path << ": not read by the scan";
}

} // namespace

namespace
{
// The planted control of the loop watch's hostile rows (anagrid/hostile), read by the scan as
// if its folder were among the controls': what it would list there.
TEST(HostileModalScan, ThePlantedControlsLoopsAreListed)
{
    const fs::path root(TESMOCAD_SOURCE_DIR);
    std::vector<std::string> found;
    for (const char* file : {"clients/ui_controls/com/anagrid/hostile/hostile_loops.cpp",
                             "clients/ui_controls/com/anagrid/hostile/demo/hostile_demo_loop.cpp"}) {
        std::ifstream in(root / file);
        std::stringstream text;
        text << in.rdbuf();
        for (std::string& bypass : Bypasses(text.str(), file))
            found.push_back(std::move(bypass));
    }
    // One line for each run started outside RunModal in the planted file (the event loops
    // apart, which the scan leaves to the run-time watch).
    EXPECT_EQ(found, std::vector<std::string>()) << "listed: " << ::testing::PrintToString(found);
}
} // namespace

// griddemo: the grid window on its own, 1,000 rows by 20 columns, to try with the mouse and
// the keyboard. With --shot FILE it splits the rows, selects a block, presses the button and
// shows a resize bar, then writes a picture of the window and ends.
#include "com/library.h"
#include "demo_grid.h"
#include "gridwindow/sizer_cursors.h"
#include "userfile/user_file_device.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"shot", "Writes a picture of the window to FILE and ends.", "FILE"});
    options.addOption(
        {"cursors", "The module whose resources hold the sizer cursors.", "MODULE", ANAGRID_MODULE});
    options.process(app);
    gridengine::SetSizerCursorModule(com::LoadModule(options.value("cursors").toStdString()));

    gridengine::DemoGridWindow window;
    window.setWindowTitle("Grid window");
    window.resize(760, 520);
    window.show();
    if (!options.isSet("shot"))
        return app.exec();
    window.activateWindow();
    QApplication::processEvents();
    gridengine::StageScene(window);
    try {
        userfile::SaveImage(window.grab().toImage(), options.value("shot").toStdString());
    } catch (const userfile::WriteError& error) {
        std::fprintf(stderr, "griddemo: %s\n", error.what());
        return 1;
    }
    return 0;
}

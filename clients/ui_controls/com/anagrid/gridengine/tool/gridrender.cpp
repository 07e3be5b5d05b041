// gridrender <grid.tsv> <out.png|out.pdf>...: paints a grid described by a TSV file into
// pictures and PDF pages at 96 DPI. It needs no display: without one it paints offscreen.
#include "tsv_grid.h"

#include "com/library.h"
#include "ruzo_zedu/lib/res_module.h"
#include "userfile/user_file_device.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

using namespace gridengine;

namespace
{

// The splitter between panes shows the face colour under the grid.
void PaintOn(HDC dc, CMergableGridManager& grid, const TsvPicture& picture)
{
    const uilib::HBRUSH face = uilib::CreateSolidBrush(uilib::GetSysColor(uilib::COLOR_BTNFACE));
    const RECT all{0, 0, picture.width, picture.height};
    uilib::FillRect(dc, &all, face);
    uilib::DeleteObject(face);
    grid.SetContextInUse(dc);
    grid.PaintGrid(dc, all, nullptr);
    grid.SetContextInUse(0);
}

// Painting needs fonts but no screen.
void PaintOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char** argv)
{
    PaintOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    // Cells ask the resource manager for their words; the tool carries the module's strings.
    const HINSTANCE self = com::ModuleOfAddress(reinterpret_cast<const void*>(&PaintOn));
    _res_util::ResourceManager().Init(self, self);
    if (argc < 3) {
        std::fprintf(stderr, "usage: gridrender <grid.tsv> <out.png|out.pdf>...\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gridrender: cannot read %s\n", argv[1]);
        return 1;
    }
    CMergableGridManager grid;
    TsvPicture picture;
    QString error;
    if (!LoadTsvGrid(QString::fromUtf8(input.readAll()), grid, picture, error)) {
        std::fprintf(stderr, "gridrender: %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        bool written = false;
        if (path.endsWith(".pdf", Qt::CaseInsensitive)) {
            if (const HDC dc = uilib::CreatePdfDC(path, picture.width, picture.height, 96)) {
                PaintOn(dc, grid, picture);
                written = uilib::DeleteDC(dc);
            }
        } else {
            const HDC dc = uilib::CreateCompatibleDC(0);
            const uilib::HBITMAP bitmap = uilib::CreateCompatibleBitmap(dc, picture.width, picture.height);
            const uilib::HGDIOBJ previous = uilib::SelectObject(dc, bitmap);
            PaintOn(dc, grid, picture);
            uilib::SelectObject(dc, previous);
            uilib::DeleteDC(dc);
            try {
                userfile::SaveImage(uilib::BitmapImage(bitmap), argv[i]);
                written = true;
            } catch (const userfile::WriteError& error) {
                std::fprintf(stderr, "gridrender: %s\n", error.what());
            }
            uilib::DeleteObject(bitmap);
        }
        if (!written) {
            std::fprintf(stderr, "gridrender: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}

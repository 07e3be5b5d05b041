// A small viewer for layer files: shows a plan sheet in a GrvocxView, with the cursor position
// and the last click in the status line, and plots it to PDF.
//
//   grvview [--sample N | --sheet BASE] [--pdf FILE [--scale N]] [--grab FILE]
//
// --sample N builds a sheet of N units in a temporary folder (default 40); --sheet opens the
// four files of an existing sample sheet. --pdf plots the whole sheet fitted to an A4 page, or
// at 1 : N with drawing units in metres, and quits; --grab saves the window as a PNG once it
// is shown and quits.
#include "grvocx/sample_sheet.h"
#include "grvocx/view/grvocx_view.h"
#include "grvocx/view/paper_output.h"
#include "userfile/printer_file.h"
#include "userfile/user_file_device.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <iostream>
#include <optional>

using namespace grvocx;

namespace
{
// The pens and colours a plan sheet opens with.
void setPlanPens(Grvocx& e)
{
    e.SetBackgroundColor(255, 255, 255);
    const struct {
        int layer, color, style;
    } pens[] = {{plan_layer::Blocks, 3, 1},
                {plan_layer::Labels, 1, 1},
                {plan_layer::CBus, 30, 1002},
                {plan_layer::Rooms, 31, 2}};
    for (auto p : pens) {
        e.SetCurrentLayer(p.layer);
        e.SetLayerPen("0", p.color, p.style);
    }
}

void redraw(Grvocx& e)
{
    e.ClearScreen(0);
    for (int layer : {plan_layer::Labels, plan_layer::Blocks, plan_layer::Rooms, plan_layer::CBus}) {
        e.SetCurrentLayer(layer);
        e.RedrawLayer();
    }
}

int plotPdf(Grvocx& e, const QString& file, double scale)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageOrientation(QPageLayout::Landscape);
    // The file the user named is written through the one writer of users' files: the one there
    // stays whole unless the whole plot is in its place.
    std::optional<userfile::PrinterFile> plotted;
    try {
        plotted.emplace(printer);
    } catch (const userfile::WriteError& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    view::PaperOutput out(printer, view::DeviceUnits::Millimetres);
    if (!out.begin()) {
        std::cerr << out.errorText().toStdString() << '\n';
        return 1;
    }
    e.SetOutputDC(out.handle());
    for (int pen = 0; pen < 256; ++pen)
        e.SetPenWidth(pen, pen == 30 ? 5 : 2);
    e.UsePenWidths(1);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const double w = e.GetDeviceSize(4, 3), h = e.GetDeviceSize(4, 4);
    if (scale > 0)
        e.PlotAtScale(12, 0, x1, y1, x2, y2, 1000, scale);
    else
        e.PlotWindow(12, 0, h, w, x1, y1, x2, y2, 1);
    e.SetDeviceFont("Sans Serif", 12, 0, 1);
    e.DrawDeviceText(2, 3, "Sample sheet");
    e.DrawDeviceFrame(0, 0, 10, e.GetLastPen() + 1, 0);
    if (!out.end()) {
        std::cerr << out.errorText().toStdString() << '\n';
        return 1;
    }
    try {
        plotted->Commit();
    } catch (const userfile::WriteError& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
// A number of the command line, within [least, most]; anything else is refused by name.
double number(const QString& option, const QString& text, double least, double most)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value >= least && value <= most))
        throw GrvocxError(
            option.toStdString() + " needs a number from " + QString::number(least).toStdString() + " to " +
            QString::number(most).toStdString() + ", not \"" + printableText(text.toStdString(), 40) + "\"");
    return value;
}

int fail(const std::exception& e)
{
    std::cerr << "grvview: " << printableText(e.what(), 400) << '\n';
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    int units = 40;
    QString sheet, pdf, grab;
    double scale = 0;
    QTemporaryDir dir;
    Grvocx engine;
    try {
        if (args.size() % 2 == 0)
            throw GrvocxError("every option needs a value: grvview [--sample N | --sheet BASE] [--pdf FILE "
                              "[--scale N]] [--grab FILE]");
        for (int i = 1; i + 1 < args.size(); i += 2) {
            if (args[i] == "--sample")
                units = static_cast<int>(number(args[i], args[i + 1], 0, 10000));
            else if (args[i] == "--sheet")
                sheet = args[i + 1];
            else if (args[i] == "--pdf")
                pdf = args[i + 1];
            else if (args[i] == "--scale")
                scale = number(args[i], args[i + 1], 1e-6, 1e9);
            else if (args[i] == "--grab")
                grab = args[i + 1];
            else
                throw GrvocxError("unknown option \"" + printableText(args[i].toStdString(), 40) + "\"");
        }
        if (sheet.isEmpty()) {
            SampleSize size{units, units * 2, std::max(1, units / 4), units / 2};
            buildSampleSheet(engine, dir.filePath("sheet").toStdString(), GRVOCX_BLOCK_LIBRARY, size);
        } else {
            bindSampleSheet(engine, sheet.toStdString());
        }
        setPlanPens(engine);
        if (!pdf.isEmpty())
            return plotPdf(engine, pdf, scale);
        // A sheet too wide to show is said before a window opens.
        engine.ZoomMode(0);
    } catch (const std::exception& e) {
        return fail(e);
    }

    QMainWindow window;
    auto* view = new view::GrvocxView(engine);
    window.setCentralWidget(view);
    auto* position = new QLabel;
    auto* click = new QLabel;
    window.statusBar()->addWidget(position);
    window.statusBar()->addWidget(click);
    QToolBar* tools = window.addToolBar("View");
    tools->addAction("Fit", view, &view::GrvocxView::zoomAll);
    tools->addAction("Previous", [&] { engine.ZoomPrevious(); });
    tools->addAction("Zoom window", [&] { engine.ZoomMode(-1); });
    QObject::connect(view, &view::GrvocxView::MouseMove, [&](double x, double y) {
        position->setText(QString("%1, %2").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2));
    });
    QObject::connect(view, &view::GrvocxView::MouseClick, [&](int button, double x, double y) {
        click->setText(QString("click %1 at %2, %3").arg(button).arg(x, 0, 'f', 2).arg(y, 0, 'f', 2));
        std::cout << "MouseClick " << button << ' ' << x << ' ' << y << std::endl; // for scripts
    });
    QObject::connect(view, &view::GrvocxView::ViewChanged, [&] {
        double x1, y1, x2, y2, w, h;
        engine.GetViewWindow(x1, y1, x2, y2, w, h);
        std::cout << "ViewChanged " << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << std::endl;
    });
    QObject::connect(view, &view::GrvocxView::Prompt,
                     [&](const QString& text) { window.statusBar()->showMessage(text); });
    window.resize(1200, 800);
    window.show();
    try {
        engine.ZoomMode(0);
        redraw(engine);
    } catch (const std::exception& e) {
        return fail(e);
    }
    // Where a few drawing points are on the screen, to check a click against.
    for (Point p : {Point{0, 0}, Point{2.5, 2.5}}) {
        const QPoint at = view->mapToGlobal(view->toDevice(p).toPoint());
        std::cout << "Point " << p.x << ' ' << p.y << " at screen " << at.x() << ' ' << at.y() << std::endl;
    }
    if (!grab.isEmpty())
        QTimer::singleShot(300, [&] {
            try {
                userfile::SaveImage(window.grab().toImage(), grab.toStdString());
                app.quit();
            } catch (const userfile::WriteError& error) {
                std::cerr << error.what() << '\n';
                app.exit(1);
            }
        });
    return app.exec();
}

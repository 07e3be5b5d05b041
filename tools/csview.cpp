// csview: the support library's document view and printers, for a person to try.
//   csview                 a page of the default printer's paper in the zoom view (Ctrl and
//                          the wheel zoom, the middle button pans); File has the dialogs
//   csview --printers      lists the print system's queues: name, driver, port, default
//   csview --print-setup   opens the print-setup dialog and prints the printer chosen
//   csview --print         opens the print dialog and prints the printer chosen
#include "sample_page_view.h"

#include "cs/print_system.h"
#include "cs/printing/print_dialogs.h"

#include "com/utf.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QStatusBar>

#include <cstdio>
#include <cstring>

namespace
{
std::string Utf8(const std::u16string& text)
{
    return com::ToUtf8(text);
}

int ListPrinters()
{
    const std::vector<cs::PrintQueue> queues = cs::PrintQueues();
    if (queues.empty())
        std::puts("no printers");
    for (const cs::PrintQueue& queue : queues)
        std::printf("%s%s\t%s\t%s\n", queue.isDefault ? "* " : "  ", Utf8(queue.name).c_str(),
                    Utf8(queue.driver).c_str(), Utf8(queue.port).c_str());
    return 0;
}

void Describe(const Printer& chosen)
{
    std::u16string driver, device, port;
    std::optional<cs::DevMode> mode;
    Printer& printer = const_cast<Printer&>(chosen);
    printer.GetResolvedNames(device, driver, port, mode);
    const uilib::POINT page = printer.GetPageSize();
    std::printf("%s: device \"%s\", driver \"%s\", port \"%s\", page %ld x %ld twips\n",
                chosen.GetRuntimeClass()->className, Utf8(device).c_str(), Utf8(driver).c_str(),
                Utf8(port).c_str(), long(page.x), long(page.y));
}

std::unique_ptr<Printer> StartingPrinter()
{
    if (QPrinterInfo::defaultPrinterName().isEmpty())
        return std::make_unique<UnPrinter>();
    return std::make_unique<DefaultPrinter>();
}

template <class Dialog> std::unique_ptr<Printer> Ask(const Printer* current, QWidget* parent)
{
    Dialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.ChosenPrinter();
}
} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "--printers") == 0)
        return ListPrinters(); // no display needed
    QApplication app(argc, argv);
    if (std::strcmp(mode, "--print-setup") == 0 || std::strcmp(mode, "--print") == 0) {
        const std::unique_ptr<Printer> current = StartingPrinter();
        const std::unique_ptr<Printer> chosen = std::strcmp(mode, "--print") == 0
                                                    ? Ask<cs::PrintDocumentDialog>(current.get(), nullptr)
                                                    : Ask<cs::PrintSetupDialog>(current.get(), nullptr);
        if (!chosen)
            return 1;
        Describe(*chosen);
        return 0;
    }
    if (*mode) {
        std::fprintf(stderr, "usage: csview [--printers | --print-setup | --print]\n");
        return 2;
    }

    QMainWindow window;
    auto* view = new SamplePageView(StartingPrinter(), &window);
    view->SetFitMode(2);
    window.setCentralWidget(view);
    auto showZoom = [&] { window.statusBar()->showMessage(QString("%1 %").arg(view->ZoomPercent())); };
    // The wheel and the fit to the window change the zoom too.
    view->zoomChanged = [&](int) { showZoom(); };
    QMenu* file = window.menuBar()->addMenu("&File");
    file->addAction("Print Set&up...", [&] {
        if (std::unique_ptr<Printer> chosen = Ask<cs::PrintSetupDialog>(&view->PagePrinter(), &window))
            view->SetPrinter(std::move(chosen));
        showZoom();
    });
    file->addAction("&Print...", [&] {
        if (std::unique_ptr<Printer> chosen = Ask<cs::PrintDocumentDialog>(&view->PagePrinter(), &window))
            Describe(*chosen);
    });
    file->addAction("E&xit", &window, &QWidget::close);
    QMenu* zoom = window.menuBar()->addMenu("&View");
    zoom->addAction("&Whole Page", [&] {
        view->SetFitMode(2);
        showZoom();
    });
    zoom->addAction("&Actual Size", [&] {
        view->SetFitMode(0);
        view->SetZoom(100, 100);
        showZoom();
    });
    window.resize(900, 700);
    window.setWindowTitle("csview");
    window.show();
    showZoom();
    return app.exec();
}

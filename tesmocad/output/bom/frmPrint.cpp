#include "output/bom/frmPrint.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/Avvisi.h"
#include "core/FileNonScritto.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "output/bom/PuntaDatabase.h"
#include "output/bom/ReportDistinta.h"
#include "report/report.h"
#include "report/viewer.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace
{
constexpr double kWidth = 12000;
constexpr double kHeight = 9000;
constexpr int kShowDelayMs = 1500;
} // namespace

frmPrint::frmPrint() : forms::Form(QStringLiteral("frmPrint"), kWidth, kHeight)
{
    SetCaption(QStringLiteral("PreView"));
    SetMaximized(true);
    viewer_ = new report::Viewer;
    // Failures are told in the user's language, a PDF file not written with its name and, as the
    // one writer of users' files gave it, why; the detail (the database's or the library's words)
    // goes to the log.
    viewer_->SetFailureHandler([](const report::Viewer::FailureReport& r) {
        using F = report::Viewer::Failure;
        if (r.written) {
            AvvisoTesto(messaggioFileNonScritto(r.file, *r.written), r.detail);
            return;
        }
        Avviso(r.failure == F::ReadData ? QStringLiteral("BOM03")
               : r.failure == F::Print  ? QStringLiteral("BOM04")
                                        : QStringLiteral("BOM05"),
               QDir::toNativeSeparators(r.file), r.detail);
    });
    // A maximised window on a desktop without window frames has no close box: the viewer's
    // own Close and Escape close it.
    viewer_->SetCloseAction([this] { Unload(); });
    UnloadOnEscape();
    viewerControl_ = &Add(forms::ControlKind::Hosted, QStringLiteral("QZViewer1"));
    viewerControl_->SetHostedWidget(viewer_);
    viewerControl_->Move(0, 0, kWidth, kHeight);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &frmPrint::Timer1_Timer);
}

frmPrint::~frmPrint()
{
    restoreCursor();
}

report::Report& frmPrint::QuarzelReport1()
{
    if (!report_)
        report_ = CreaReportDistinta();
    return *report_;
}

void frmPrint::restoreCursor()
{
    if (busy_) {
        QApplication::restoreOverrideCursor();
        busy_ = false;
    }
}

void frmPrint::salvaLinguaStampa()
{
    // The work database the user owns; the shipped texts database is only read.
    auto db = dao::OpenDatabase(AppPath(percorsoApp, QStringLiteral("Archivi\\Offerte.mdb")));
    dao::Transaction transaction(*db);
    db->Execute(QStringLiteral("delete from LinguaDiStampa"));
    auto rows = db->OpenTable(QStringLiteral("LinguaDiStampa"));
    rows->AddNew();
    rows->SetValue(QStringLiteral("LinguaDiStampa"), traduzioni ? traduzioni->linguaVideo : int16_t(0));
    rows->Update();
    rows->Close();
    transaction.Commit();
}

void frmPrint::fitViewer()
{
    viewerControl_->Move(0, 0, Width(), Height());
}

void frmPrint::OnLoad()
{
    // A window loaded again starts from its design layout; it may not be resized this time.
    fitViewer();
    if (!busy_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
    }
    try {
        salvaLinguaStampa();
        report::Report& report = QuarzelReport1();
        // The report's name (the PDF file proposed, the print job) in the language it is printed in.
        const bool inEnglish = traduzioni && traduzioni->linguaVideo != 0;
        report.Title = inEnglish ? QStringLiteral("Bill of materials") : QStringLiteral("Distinta materiali");
        viewer_->SetCloseToolTip(inEnglish ? QStringLiteral("Close") : QStringLiteral("Chiudi"));
        PuntaDatabase(report, percorsoApp, AppSettings::ProjectsPassword());
        // The report knows its project and layer because the program tells it.
        report.SetParameter(QStringLiteral("codProgetto"), Progetto);
        report.SetParameter(QStringLiteral("codLayer"), Layer);
        viewer_->SetViewerReport(&report);
    } catch (...) {
        restoreCursor();
        throw;
    }
    timer_->setInterval(kShowDelayMs);
    timer_->start();
}

void frmPrint::Timer1_Timer()
{
    restoreCursor();
    timer_->stop();
    viewer_->ShowReport();
}

void frmPrint::OnUnload()
{
    timer_->stop();
    restoreCursor();
    viewer_->SetViewerReport(nullptr);
    viewer_->ShowReport(); // empties the viewer before the report goes
    report_.reset();
}

void frmPrint::resizeEvent(QResizeEvent* event)
{
    forms::Form::resizeEvent(event);
    fitViewer();
}

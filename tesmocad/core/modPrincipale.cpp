#include "core/modPrincipale.h"

#include "core/AppPaths.h"
#include "core/Avvisi.h"
#include "core/BloccoCartella.h"
#include "core/HelpWindow.h"
#include "core/LinguaQt.h"
#include "core/SegnalaErrore.h"
#include "core/StartupReadAhead.h"
#include "core/Windows.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/frmStart.h"
#include "dao/dao.h"
#include "forms/dialogs.h"
#include "plan/clsBuffer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include <cmath>

std::unique_ptr<clsTraduzioni> traduzioni;
std::unique_ptr<clsUtilities> utilities;
std::unique_ptr<clsBuffer> buffer;
std::unique_ptr<clsEdificio> edificio;
std::unique_ptr<HelpWindow> browserGuida;
QString percorsoApp;
int16_t linguaCorrente = 0;
int16_t umLayer = 0;
QString esitoDialogo;
std::array<QString, 3> descrizioniUM;

namespace
{

// The help window opens 800 by 300 pixels in the bottom right corner of the screen.
constexpr int kHelpWidth = 800;
constexpr int kHelpHeight = 300;
constexpr double kTwipsPerPixel = 15.0;

std::function<void()>& programEnd()
{
    static std::function<void()> handler = [] { QCoreApplication::exit(0); };
    return handler;
}

// Without the texts database no message code can be read: the failure is told in both
// languages, the database's own words go to the log.
void TestiIlleggibili(const std::exception& error)
{
    const QString file = QDir::toNativeSeparators(AppPath(percorsoApp, QStringLiteral("Archivi\\Testi.mdb")));
    qWarning().noquote() << "The texts database" << file << "cannot be read:" << error.what();
    forms::MsgBox(QStringLiteral("Il programma non può partire: l'archivio dei testi manca o è danneggiato.\n"
                                 "The program cannot start: the texts database is missing or damaged.\n\n") +
                      file,
                  forms::msg::Critical, clsTraduzioni::ApplicationTitle());
}

// Everything AvviaServizi sets up; hands back whether the projects database holds a project,
// for the start page.
StartupData avvia(const QString& programFolder)
{
    descrizioniUM = {QStringLiteral("UM: millimetri"), QStringLiteral("UM: centimetri"),
                     QStringLiteral("UM: metri")};
    linguaCorrente = 0;
    ApplicaLinguaQt(linguaCorrente);
    browserGuida = std::make_unique<HelpWindow>();
    percorsoApp = QDir(programFolder).absolutePath() + QLatin1Char('/');

    // Settings, texts, the folder's lock and the projects: read ahead when start-up began
    // reading them before the application object was made.
    std::optional<StartupData> ahead = TakeReadAhead(percorsoApp);
    StartupData data = ahead ? std::move(*ahead) : ReadStartupData(percorsoApp);
    traduzioni = std::move(data.texts);
    if (data.failure)
        std::rethrow_exception(data.failure);
    utilities = std::make_unique<clsUtilities>();
    buffer = std::make_unique<clsBuffer>();
    edificio = std::make_unique<clsEdificio>(percorsoApp);
    return data;
}

} // namespace

void AvviaServizi(const QString& programFolder)
{
    avvia(programFolder);
}

bool Main(const QString& programFolder)
{
    // The start page's pictures are read while the databases open.
    frmStart::PrefetchPictures(QDir(programFolder).absolutePath() + QLatin1Char('/'));
    StartupData data;
    try {
        data = avvia(programFolder);
    } catch (const CartellaInUso& error) {
        SegnalaErrore(codici_errore::cartellaInUso, error, QDir::toNativeSeparators(percorsoApp));
        RilasciaGlobali();
        return false;
    } catch (const std::exception& error) {
        // With the texts read, the failure was the project database's; before, the texts'.
        // A database that could not be written (a full disk, a read-only folder) is not
        // called missing or damaged.
        const auto* daoError = dynamic_cast<const dao::Error*>(&error);
        const bool nonScritto = daoError && daoError->cause() != dao::Error::Cause::Other;
        if (traduzioni)
            SegnalaErrore(nonScritto ? codici_errore::progettiNonScrivibili
                                     : codici_errore::progettiIlleggibili,
                          error, AppPath(percorsoApp, QStringLiteral("Progetti\\Progetti.mdb")));
        else
            TestiIlleggibili(error);
        RilasciaGlobali();
        return false;
    }
    frmStart& page = Windows::Get<frmStart>();
    // Its first look at the commands takes what start-up has just read.
    if (!page.IsLoaded())
        page.SetProjectsKnown(data.anyProject, data.projectsError);
    page.Show();
    if (!data.lockNotTaken.isEmpty())
        Avviso(codici_errore::cartellaSenzaBlocco, QDir::toNativeSeparators(percorsoApp), data.lockNotTaken);
    return true;
}

void MostraGuida(const QString& address)
{
    if (!browserGuida || browserGuida->Closed())
        browserGuida = std::make_unique<HelpWindow>();

    if (browserGuida->Visible()) {
        // Brings the window to the front with the page it already shows.
        browserGuida->SetVisible(false);
        browserGuida->SetVisible(true);
        return;
    }
    browserGuida->Navigate(address);
    const int left = static_cast<int>(std::lround(forms::ScreenWidthTwips() / kTwipsPerPixel - kHelpWidth));
    const int top = static_cast<int>(std::lround(forms::ScreenHeightTwips() / kTwipsPerPixel - kHelpHeight));
    browserGuida->Place(left, top, kHelpWidth, kHelpHeight);
    browserGuida->SetAddressBar(false);
    browserGuida->SetMenuBar(true);
    browserGuida->SetStatusBar(false);
    browserGuida->SetToolBar(true);
    browserGuida->SetVisible(true);
}

void ApriGuida()
{
    const bool english = traduzioni && traduzioni->linguaVideo != 0;
    MostraGuida(AppPath(percorsoApp, english ? QStringLiteral("WebHelp_E\\tesmocad.htm")
                                             : QStringLiteral("WebHelp_I\\tesmocad.htm")));
}

void RilasciaGlobali()
{
    traduzioni.reset();
    edificio.reset();
    utilities.reset();
    buffer.reset();
    browserGuida.reset();
    SbloccaCartella();
}

void notificaStatoProgetto(int16_t) {}

void TerminaProgramma()
{
    programEnd()();
}

void SetProgramEndHandler(std::function<void()> handler)
{
    programEnd() = handler ? std::move(handler) : [] { QCoreApplication::exit(0); };
}

#include "output/wiring/frmWiring.h"

#include "core/AppPaths.h"
#include "core/FileNonScritto.h"
#include "core/SegnalaErrore.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"
#include "grvocx/view/grvocx_view.h"
#include "output/wiring/DxfFileChooser.h"
#include "output/wiring/clsWiring.h"

#include <QAction>
#include <QTemporaryDir>

#include <exception>

namespace
{

using forms::ControlKind;

constexpr double kDesignWidth = 15360;
constexpr double kDesignHeight = 11520;

} // namespace

frmWiring::frmWiring()
    : forms::Form(QStringLiteral("frmWiring"), kDesignWidth, kDesignHeight),
      engine_(std::make_unique<grvocx::Grvocx>()), view_(new grvocx::view::GrvocxView(*engine_))
{
    SetCaption(QStringLiteral("WIRING"));
    // A fixed frame with a close box only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetMaximized(true);
    buildControls();
}

frmWiring::~frmWiring()
{
    // The view watches the engine: it goes first.
    delete view_;
    if (wiring_)
        OnUnload();
}

void frmWiring::buildControls()
{
    forms::Control& drawing = Add(ControlKind::Hosted, QStringLiteral("cdbWiring"));
    drawing.Move(0, 0, kDesignWidth, kDesignHeight);
    drawing.SetHostedWidget(view_);

    auto item = [this](const QString& name, const QString& caption, const char* key,
                       forms::Control* menu) -> forms::Control& {
        forms::Control& c = Add(ControlKind::MenuItem, name, -1, menu);
        c.SetCaption(caption);
        c.Tag = QLatin1String(key);
        return c;
    };
    auto separator = [this](const QString& name, forms::Control* menu) {
        forms::Control& c = Add(ControlKind::MenuItem, name, -1, menu);
        c.SetCaption(QStringLiteral("-"));
    };
    forms::Control& files = item(QStringLiteral("mnuFiles"), QStringLiteral("Files"), "d0", nullptr);
    connect(&item(QStringLiteral("mnuExportDxf"), QStringLiteral("Export DXF"), "d2", &files),
            &forms::Control::Click, this, [this] { esegui(&frmWiring::esportaDxf); });
    separator(QStringLiteral("mnuSep1"), &files);
    connect(&item(QStringLiteral("mnuClear"), QStringLiteral("Clear"), "d3", &files), &forms::Control::Click,
            this, [this] { esegui(&frmWiring::pulisci); });
    connect(&item(QStringLiteral("mnuRedraw"), QStringLiteral("Redraw"), "d4", &files),
            &forms::Control::Click, this, [this] { esegui(&frmWiring::ridisegna); });
    separator(QStringLiteral("mnuSep2"), &files);
    connect(&item(QStringLiteral("mnuQuit"), QStringLiteral("Quit"), "d5", &files), &forms::Control::Click,
            this, [this] { Unload(); });
    connect(&item(QStringLiteral("mnuHelp"), QStringLiteral("?"), "", nullptr), &forms::Control::Click, this,
            [] { ApriGuida(); });
}

grvocx::view::GrvocxView* frmWiring::vista() const
{
    return view_;
}

QString frmWiring::foglio() const
{
    return sheet_ ? sheet_->path() + QLatin1Char('/') : QString();
}

void frmWiring::OnLoad()
{
    traduzioni->Traduzioni(*this);
    // Laid out for the screen before anything is drawn: the view takes its size while the
    // sheet is still empty, instead of painting the whole diagram again at each size. What it
    // shows is the same: a zoom keeps the window asked for across later resizes.
    utilities->adeguaControlli(*this, 0, 0);
    fitView();
    wiring_ = std::make_unique<clsWiring>();
    wiring_->path = percorsoApp;
    cad_ = std::make_unique<clsGRAVIK>();
    cad_->schema = engine_.get();
    wiring_->CAD = cad_.get();
    // A sheet of this opening alone: another window, or another run of the program, has its own.
    sheet_ = std::make_unique<QTemporaryDir>(AppPath(percorsoApp, QStringLiteral("Progetti/wiring-XXXXXX")));
    try {
        if (!sheet_->isValid())
            throw std::runtime_error(QStringLiteral("The wiring sheet cannot be created: %1")
                                         .arg(sheet_->errorString())
                                         .toStdString());
        wiring_->OpenDb();
        apriFoglio();
        wiring_->codProgetto = Progetto;
        wiring_->NomeLayer = Layer;
        wiring_->CreateWiring(); // ends zoomed to the whole diagram
        cad_->redrawWiring();
    } catch (const std::exception& error) {
        // The window opens on what was drawn; the user reads that the rest is missing.
        SegnalaErrore(QStringLiteral("Fin02"), error,
                      Layer.isEmpty() ? Progetto : Progetto + QStringLiteral(" - ") + Layer);
    }
}

void frmWiring::OnUnload()
{
    // The sheet's files go with their folder below in any case: a failure to write them on the
    // way out is of no consequence.
    try {
        if (wiring_ && sheet_)
            wiring_->deleteDBF(foglio());
    } catch (const std::exception&) {
    }
    wiring_.reset();
    cad_.reset();
    try {
        engine_->NewDrawing(); // blocks and records of this opening are forgotten
    } catch (const std::exception&) {
    }
    sheet_.reset();
}

void frmWiring::esportaDxf()
{
    engine_->SetDisplayMode(1);
    const QString file =
        CurrentDxfFileChooser().Salva(this, AppPath(percorsoApp, QStringLiteral("Wiring.dxf")));
    if (file.isEmpty())
        return;
    try {
        engine_->ExportDxf(file.toStdString());
    } catch (const std::exception& error) {
        SegnalaFileNonScritto(QStringLiteral("Fin12"), error, file);
    }
}

void frmWiring::pulisci()
{
    if (!cad_ || !sheet_)
        return;
    apriFoglio();
    cad_->redrawWiring();
}

void frmWiring::apriFoglio()
{
    cad_->ApriFoglioWiring(foglio(), 240, 240, 240);
    // The diagram's pen 7 is the drawing colour that stands out from the sheet, as in every
    // CAD program: black on the light grey sheet.
    engine_->SetPaletteColor(7, 0, 0, 0);
}

void frmWiring::ridisegna()
{
    if (cad_)
        cad_->redrawWiring();
}

void frmWiring::esegui(void (frmWiring::*comando)())
{
    try {
        (this->*comando)();
    } catch (const std::exception& error) {
        SegnalaErrore(QStringLiteral("Fin03"), error);
    }
}

void frmWiring::resizeEvent(QResizeEvent* event)
{
    forms::Form::resizeEvent(event);
    fitView();
}

void frmWiring::fitView()
{
    // The drawing fills the window below its menu bar, whatever size the window takes.
    forms::Control* drawing = Find(QStringLiteral("cdbWiring"));
    if (!drawing || !view_ || !view_->parentWidget())
        return;
    const QSize area = view_->parentWidget()->size();
    drawing->Move(0, 0, area.width() * forms::kTwipsPerPixel, area.height() * forms::kTwipsPerPixel);
}

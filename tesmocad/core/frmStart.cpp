/*
 * Builds the start page in code, wires its events and runs its commands. The constructor adds
 * every control with its design position and hooks up the clicks and mouse moves. OnLoad then
 * translates the page, fits it to the screen, puts in its two large pictures and sets the state of
 * Open project. The pictures come from the futures PrefetchPictures leaves in a shared table if it
 * ran first with the same application folder; otherwise they are read from disk. A project answer
 * given to SetProjectsKnown before the first check of the commands is used once in place of the
 * database.
 */
#include "core/frmStart.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/LinguaQt.h"
#include "core/SegnalaErrore.h"
#include "core/Windows.h"
#include "core/browser/frmOpen.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/import/frmInport.h"
#include "core/modPrincipale.h"
#include "core/projects/frmProject.h"
#include "dao/dao.h"
#include "forms/dialogs.h"

#include <QHash>

#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace
{

using forms::ControlKind;

// Black marks an idle command, red the one under the mouse and the chosen language, grey Open
// project when no project can be opened.
const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kPoweredBy(0x43, 0x91, 0xAD);
const QString kArial = QStringLiteral("Arial");

// The pictures OnLoad puts into the page, by control; read ahead by PrefetchPictures.
const QString kBanner = QStringLiteral("Immagini\\Pravel_Banner_04.bmp");
const QString kLogo = QStringLiteral("Immagini\\Start_02.bmp");

// Pictures being read ahead, by full path; each is taken once.
QHash<QString, std::shared_future<QImage>>& prefetched()
{
    // Made on first use and shared by PrefetchPictures and loadPicture, both on the calling
    // thread; the worker only fulfils the promises handed to it, never this table.
    static QHash<QString, std::shared_future<QImage>> pictures;
    return pictures;
}

// The worker reading them; waited for when another reading starts or the program ends.
std::future<void>& pictureReader()
{
    static std::future<void> reader;
    return reader;
}

// The values are the indices of the lbComandi labels, which are looked up by index, so they must
// stay equal to the indices given in the tables below.
enum Command { NewProject = 0, OpenProject = 1, End = 2, ImportProject = 3, Help = 4 };

// One command label: its index in the lbComandi array, its text, the key stored in its DataField,
// its place and size in the page's design units, and its font size.
struct CommandLabel {
    int index;
    const char* text;
    const char* key;
    double left, top, width, height;
    float fontSize;
};

// In the order the window lists them.
constexpr CommandLabel kUpperCommands[] = {
    {ImportProject, "Import project", "d5", 7890, 3360, 4005, 555, 20.25f},
    {NewProject, "New project", "d0", 7860, 3900, 4035, 555, 20.25f},
    {OpenProject, "Open project", "d1", 9300, 4500, 2595, 555, 20.25f},
};
constexpr CommandLabel kLowerCommands[] = {
    {End, "END", "d2", 9300, 6600, 2595, 555, 20.25f},
    {Help, "Guida in linea", "d8", 9750, 7170, 2085, 465, 14.25f},
};

} // namespace

// Designed at 12000 x 9045; OnLoad's rescale stretches everything from this size to the screen.
frmStart::frmStart() : forms::Form(QStringLiteral("frmStart"), 12000, 9045)
{
    SetCaption(QStringLiteral("Tesmo"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    SetBorderless(true);
    SetMaximized(true);
    buildControls();
    // Moving over the page itself, outside any command label, clears the highlight.
    connect(this, &forms::Form::MouseMove, this, [this] { evidenziaComando(-1); });
}

void frmStart::buildControls()
{
    // Adds one label of a control array, as Add takes a name and an index; `container` places it
    // inside another control, as the brand label inside the banner. The reference returned lets a
    // caller set more properties.
    auto label = [this](const QString& name, int index, const QString& text, const char* key, double left,
                        double top, double width, double height, float size, bool bold, bool italic,
                        Qt::Alignment align, forms::Control* container = nullptr) -> forms::Control& {
        forms::Control& c = Add(ControlKind::Label, name, index, container);
        c.SetCaption(text);
        c.DataField = QString::fromLatin1(key);
        c.Move(left, top, width, height);
        c.SetFont(kArial, size, bold, italic);
        c.SetBackStyleTransparent(true);
        c.SetAlignment(align | Qt::AlignVCenter);
        return c;
    };
    auto clickable = [](forms::Control& c) { c.SetHandCursor(true); };

    // White until OnLoad gives it its picture.
    forms::Control& banner = Add(ControlKind::PictureBox, QStringLiteral("PicBanner"));
    banner.Move(0, 0, 12000, 1365);
    banner.SetBackColor(Qt::white);

    // lbDescr has members 1 (on the banner, white), 3 and 0; all three open the brand's web site
    // when clicked.
    forms::Control& brand = label(QStringLiteral("lbDescr"), 1, QStringLiteral("Pravel"), "", 1020, 210, 8835,
                                  975, 36, true, true, Qt::AlignLeft, &banner);
    brand.SetForeColor(Qt::white);
    label(QStringLiteral("lbDescr"), 3, QStringLiteral("Tesmo"), "d3", 1080, 1470, 8835, 585, 26.25f, true,
          true, Qt::AlignLeft);
    label(QStringLiteral("lbDescr"), 0, QString(), "d4", 2430, 2070, 9495, 585, 21.75f, true, true,
          Qt::AlignRight);

    // A rule under the title with one zigzag.
    const double rule[5][4] = {{30, 2040, 3060, 2040},
                               {3060, 2040, 3180, 1680},
                               {3180, 1710, 3330, 2580},
                               {3330, 2550, 3510, 2040},
                               {3510, 2040, 11910, 2040}};
    // The segments become Line1 to Line5; adeguaControlli scales each end of a line on its own.
    for (int i = 0; i < 5; ++i)
        Add(ControlKind::Line, QStringLiteral("Line%1").arg(i + 1))
            .SetLine(rule[i][0], rule[i][1], rule[i][2], rule[i][3]);

    forms::Control& logo = Add(ControlKind::PictureBox, QStringLiteral("PicLogo"));
    logo.Move(-30, 3120, 8925, 5925);
    logo.SetBackColor(Qt::white);

    auto command = [&](const CommandLabel& c) {
        forms::Control& l = label(QStringLiteral("lbComandi"), c.index, QString::fromLatin1(c.text), c.key,
                                  c.left, c.top, c.width, c.height, c.fontSize, true, false, Qt::AlignRight);
        // Open project starts grey; aggiornaComandi in OnLoad sets its real colour and whether it
        // can be clicked.
        l.SetForeColor(c.index == OpenProject ? kGrey : kBlack);
        clickable(l);
    };
    for (const auto& c : kUpperCommands)
        command(c);

    // A language label right-aligned so it ends at 11325, with its flag image at 11490 on the same
    // row; index 0 starts red.
    auto language = [&](int index, const char* text, const char* key, double top, double width, double height,
                        const QString& flag) {
        forms::Control& l = label(QStringLiteral("lbLingua"), index, QString::fromLatin1(text), key,
                                  11325 - width, top, width, height, 20.25f, true, false, Qt::AlignRight);
        l.SetForeColor(index == 0 ? kRed : kBlack);
        clickable(l);
        forms::Control& image = Add(ControlKind::Image, QStringLiteral("imFlag"), index);
        image.Move(11490, top, 480, 480);
        image.LoadPicture(AppPath(percorsoApp, QStringLiteral("Immagini/") + flag));
        clickable(image);
    };
    language(0, "Italiano", "d6", 5310, 1995, 435, QStringLiteral("Flag_IT.bmp"));
    language(1, "English", "d7", 5970, 2295, 495, QStringLiteral("Flag_EN.bmp"));

    for (const auto& c : kLowerCommands)
        command(c);

    forms::Control& powered = label(QStringLiteral("lb"), 1, QStringLiteral("Powered by "), "", 10110, 7800,
                                    1815, 255, 9.75f, true, false, Qt::AlignLeft);
    powered.SetForeColor(kPoweredBy);

    forms::Control& maker = Add(ControlKind::PictureBox, QStringLiteral("picOmbrix"));
    maker.Move(10110, 8040, 1845, 885);
    maker.SetBackColor(Qt::white);
    maker.LoadPicture(AppPath(percorsoApp, QStringLiteral("Immagini/Ombrix.bmp")));
    clickable(maker);

    // Wiring of the events.
    for (forms::Control* c : Controls()) {
        const QString name = c->Name();
        const int index = c->Index();
        if (name == QLatin1String("lbComandi")) {
            connect(c, &forms::Control::MouseMove, this, [this, index] { evidenziaComando(index); });
            connect(c, &forms::Control::Click, this, [this, index] { EseguiComando(index); });
        } else if (name == QLatin1String("lbLingua") || name == QLatin1String("imFlag")) {
            // A flag and its label share the index, so clicking either picks the same language.
            connect(c, &forms::Control::Click, this,
                    [this, index] { cambiaLingua(static_cast<int16_t>(index)); });
        } else if (name == QLatin1String("lbDescr")) {
            connect(c, &forms::Control::Click, this,
                    [] { utilities->Browser(AppSettings::BrandWebSite(), false); });
        } else if (name == QLatin1String("picOmbrix")) {
            connect(c, &forms::Control::Click, this,
                    [] { utilities->Browser(AppSettings::MakerWebSite(), false); });
        }
    }
}

void frmStart::OnLoad()
{
    comandoEvidenziato_ = -1;
    traduzioni->Traduzioni(*this);
    // With w = h = 0 the page fills the screen: on a screen 24000 units wide, fx = 24000 / 12000 =
    // 2, so positions double and fonts grow by 1.2.
    utilities->adeguaControlli(*this, 0, 0);
    // Done after the rescale, so the pictures go into controls already at their final size.
    loadPicture(QStringLiteral("PicBanner"), kBanner);
    loadPicture(QStringLiteral("PicLogo"), kLogo);
    // Laid out for the screen now: the pictures are stretched to their places while the page
    // is being shown, not in front of the user at its first paint.
    for (forms::Control* c : Controls())
        if (c->Kind() == ControlKind::PictureBox || c->Kind() == ControlKind::Image)
            c->ScalePictureAhead();
    // Also fills erroreProgetti_, which the next lines report.
    aggiornaComandi();
    // Said once, when the page opens; the commands that need the projects stay grey.
    if (!erroreProgetti_.isEmpty())
        SegnalaErrore(codici_errore::progettiIlleggibili, std::runtime_error(erroreProgetti_.toStdString()));
}

void frmStart::PrefetchPictures(const QString& appFolder)
{
    prefetched().clear(); // what an earlier start that failed read ahead
    // One worker reads them in the order the page takes them, leaving the other cores to
    // the page being built.
    auto reads = std::make_shared<std::vector<std::pair<QString, std::promise<QImage>>>>();
    // Banner before logo, the order OnLoad asks for them, so the first one waited for is the first
    // one read.
    for (const QString& file : {kBanner, kLogo}) {
        const QString path = AppPath(appFolder, file);
        std::promise<QImage> picture;
        // The future is in the table before the worker starts, so loadPicture finds it even while
        // the reading is still under way and waits for it.
        prefetched().insert(path, picture.get_future().share());
        reads->emplace_back(path, std::move(picture));
    }
    pictureReader() = std::async(std::launch::async, [reads] {
        for (auto& [path, picture] : *reads) {
            try {
                // A failed read is stored in its promise; ahead.get() in loadPicture throws it
                // again.
                picture.set_value(forms::Control::ReadPicture(path));
            } catch (...) {
                picture.set_exception(std::current_exception());
            }
        }
    });
}

void frmStart::loadPicture(const QString& control, const QString& file)
{
    const QString path = AppPath(percorsoApp, file);
    // take removes the entry, so each read-ahead picture is used once. The path must match
    // exactly: PrefetchPictures has to get the same folder as percorsoApp, or the picture is read
    // again here.
    const std::shared_future<QImage> ahead = prefetched().take(path);
    if (!ahead.valid()) {
        (*this)(control).LoadPicture(path);
        return;
    }
    // A null image leaves the control's picture as it is.
    if (const QImage& image = ahead.get(); !image.isNull())
        (*this)(control).SetPicture(QPixmap::fromImage(image));
}

void frmStart::OnActivate()
{
    // Catches projects saved or deleted in other windows when the page comes back to the front.
    aggiornaComandi();
}

void frmStart::OnUnload()
{
    // Closing this page ends the program.
    TerminaProgramma();
}

void frmStart::evidenziaComando(int index)
{
    // Repeated moves over the same label change nothing. Moving from label 0 to label 1 turns 0
    // black and 1 red.
    if (index == comandoEvidenziato_)
        return;
    if (comandoEvidenziato_ >= 0)
        (*this)(QStringLiteral("lbComandi"), comandoEvidenziato_).SetForeColor(kBlack);
    if (index >= 0)
        (*this)(QStringLiteral("lbComandi"), index).SetForeColor(kRed);
    comandoEvidenziato_ = static_cast<int16_t>(index);
}

void frmStart::EseguiComando(int index)
{
    // A command that meets damaged data says so and leaves the start page as it was.
    try {
        eseguiComando(index);
    } catch (const std::exception& errore) {
        // Reports the failure; aggiornaComandi then brings Open project back in line with the
        // database.
        SegnalaErrore(codici_errore::comandoFallito, errore);
        aggiornaComandi();
    }
}

void frmStart::eseguiComando(int index)
{
    switch (index) {
    case NewProject:
        // Refreshed after each project command; an unknown index is ignored.
        nuovoProgetto();
        aggiornaComandi();
        break;
    case OpenProject:
        apriProgetti();
        aggiornaComandi();
        break;
    case End:
        // chiudiApplicazione unloads the page, which ends the program through OnUnload.
        chiudiApplicazione();
        break;
    case ImportProject:
        importaProgetto();
        break;
    case Help:
        ApriGuida();
        break;
    default:
        break;
    }
}

void frmStart::aggiornaComandi()
{
    forms::Control& open = (*this)(QStringLiteral("lbComandi"), OpenProject);
    const bool available = esistonoProgetti();
    open.SetEnabled(available);
    // A highlighted command keeps its red until the mouse leaves it.
    if (comandoEvidenziato_ != OpenProject || !available)
        open.SetForeColor(available ? kBlack : kGrey);
    // A disabled command drops its highlight, so a later evidenziaComando does not paint it black
    // over its grey.
    if (!available && comandoEvidenziato_ == OpenProject)
        comandoEvidenziato_ = -1;
}

bool frmStart::esistonoProgetti()
{
    if (progettiNoti_) {
        // std::exchange empties progettiNoti_, so start-up's answer is used once and later checks
        // read the database.
        const auto [any, error] = *std::exchange(progettiNoti_, std::nullopt);
        erroreProgetti_ = error;
        return any;
    }
    return ProjectsExist(percorsoApp, erroreProgetti_);
}

bool frmStart::ProjectsExist(const QString& appFolder, QString& error)
{
    try {
        // Any failure opening the database or its table lands in the catch below: false, with the
        // exception's message as the reason.
        auto db = dao::OpenDatabase(AppPath(appFolder, QStringLiteral("\\Progetti\\Progetti.mdb")));
        auto projects = db->OpenTable(QStringLiteral("Progetti"));
        projects->SetIndex(QStringLiteral("PrimaryKey"));
        const bool any = projects->RecordCount() > 0;
        projects->Close();
        error.clear();
        return any;
    } catch (const std::exception& errore) {
        error = QString::fromUtf8(errore.what());
        return false;
    }
}

void frmStart::SetProjectsKnown(bool any, const QString& error)
{
    // A second call before the page looks replaces the unused answer.
    progettiNoti_.emplace(any, error);
}

void frmStart::nuovoProgetto()
{
    // One project dialog at a time: one already open keeps what was typed into it and only
    // comes to the front.
    if (frmProject* open = Windows::Existing<frmProject>(); open && open->IsLoaded()) {
        open->Show();
        return;
    }
    frmProject& dialog = Windows::Get<frmProject>();
    dialog.Load();
    // Opened as a new project: no project to load and today's date in the date field.
    dialog.Metodo = QStringLiteral("New");
    dialog.loadDatiProgetto(QString());
    dialog(QStringLiteral("txtData")).SetText(FormatoData::Testo(QDate::currentDate()));
    // A project saved there makes Open project available at once, not at the next activation.
    connect(&dialog, &forms::Form::Unloaded, this, &frmStart::aggiornaComandi, Qt::UniqueConnection);
    dialog.Show();
}

void frmStart::apriProgetti()
{
    // The browser is not modal; a browser already open comes to the front.
    Windows::Get<frmOpen>().Show();
}

void frmStart::importaProgetto()
{
    frmInport& import = Windows::Get<frmInport>();
    // An imported project makes Open project available at once.
    connect(&import, &forms::Form::Unloaded, this, &frmStart::aggiornaComandi, Qt::UniqueConnection);
    import.Show();
}

void frmStart::chiudiApplicazione()
{
    // Globals are released before Unload, which runs OnUnload and ends the program.
    RilasciaGlobali();
    Unload();
}

void frmStart::cambiaLingua(int16_t lingua)
{
    // Choosing the current language again does nothing.
    if (lingua == linguaCorrente)
        return;
    (*this)(QStringLiteral("lbLingua"), linguaCorrente).SetForeColor(kBlack);
    (*this)(QStringLiteral("lbLingua"), lingua).SetForeColor(kRed);
    linguaCorrente = lingua;
    traduzioni->linguaVideo = lingua;
    ApplicaLinguaQt(lingua);
    // Translated last, after the page, the translations and Qt have all switched to the new
    // language.
    traduzioni->Traduzioni(*this);
}

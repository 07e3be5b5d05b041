// The plan window: its controls, menus, layout, life cycle and status boxes.
#include "plan/window/frmPianta.h"

#include "core/AppPaths.h"
#include "core/CasellaNumerica.h"
#include "core/NumeroDigitato.h"
#include "core/SegnalaErrore.h"
#include "core/Windows.h"
#include "core/browser/frmOpen.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "drawing/GrvocxDrawingView.h"
#include "drawing/MessageLine.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/dialogs/frmUM.h"
#include "drawing/layer/LayerMessages.h"
#include "drawing/layer/MolvexRoomSplitter.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "gravikaux/molvex_ctrl.h"
#include "grvocx/grvocx.h"
#include "grvocx/view/grvocx_view.h"
#include "plan/clsBuffer.h"
#include "plan/window/IconeBarra.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <exception>

using forms::ControlKind;

namespace
{

constexpr double kToolbarWidth = 600;
constexpr double kButton = 600;
constexpr double kMessageHeight = 400;
constexpr double kStatusHeight = 360;
constexpr double kCoordinate = 1200;
// More grid lines than this across the shown window are too dense to see: the grid is hidden.
constexpr double kMaxGridLines = 400;
// What the snap and grid boxes take, as their messages say; the drawing keeps both in single
// precision.
constexpr LimitiCasella kLimitiSnap{.minimo = 0, .massimo = 9999, .singolo = true, .decimali = 3};
constexpr LimitiCasella kLimitiGriglia{.minimo = 0, .massimo = 9999, .singolo = true, .decimali = 3};
// The snap a plan opens with: half a drawing unit.
constexpr double kSnapIniziale = 0.5;

// Toolbar buttons top to bottom, with their tooltip keys and design tooltips.
struct Pulsante {
    int index;
    const char* key;
    const char* tooltip;
};
constexpr Pulsante kBarra[] = {
    {0, "d60", "Save"},
    {16, "d63", "Redraw"},
    {1, "d61", "Delete"},
    {6, "d62", "Move"},
    {2, "d65", "Indoor unit"},
    {8, "d64", "Outdoor unit (super master)"},
    {3, "d67", "User interface"},
    {12, "d66", "User interface (t-LAN terminal)"},
    {13, "d68", "User interface (remote)"},
    {4, "d69", "C-Bus serial card"},
    {14, "d70", "RS485 serial card"},
    {5, "d71", "C-Bus network"},
    {15, "d72", "RS485 network"},
    {7, "d73", "t-LAN network"},
};

} // namespace

// What the polygon-split control tells its host while the user draws a cut line.
class frmPianta::SplitEvents : public gravikaux::MolvexEvents
{
  public:
    explicit SplitEvents(frmPianta& window) : window_(window) {}
    void EnableAll(bool enabled) override { window_.abilitaComandi(enabled); }
    void SetStatusText(const std::string& value) override
    {
        window_.txtMSG().setText(QString::fromStdString(value));
    }
    void DragStart(double, double) override { window_.vistaGrafica().setCursor(Qt::CrossCursor); }
    void DragEnd() override { window_.vistaGrafica().unsetCursor(); }

  private:
    frmPianta& window_;
};

frmPianta::frmPianta()
    : forms::Form(QStringLiteral("frmPianta"), 15360, 11520), engine_(std::make_unique<grvocx::Grvocx>()),
      aux_(std::make_unique<gravikaux::CMolvexCtrl>())
{
    SetCaption(QStringLiteral("Tesmo - Plan"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetMaximized(true);
    view_ = new grvocx::view::GrvocxView(*engine_);
    drawingView_ = std::make_unique<GrvocxDrawingView>(*engine_);
    buildControls();
    messageLine_ = std::make_unique<TextBoxMessageLine>((*this)(QStringLiteral("txtMSG")));
    splitEvents_ = std::make_unique<SplitEvents>(*this);
    aux_->SetEventSink(splitEvents_.get());
    splitter_ = std::make_unique<MolvexRoomSplitter>(*aux_);

    connect(view_, &grvocx::view::GrvocxView::MouseClick, this,
            [this](int button, double x, double y) { MouseClick(button, x, y); });
    connect(view_, &grvocx::view::GrvocxView::MouseMove, this,
            [this](double x, double y) { MouseMove(x, y); });
    // The grid follows the view once the user stops zooming or panning, not at every step.
    auto* gridTimer = new QTimer(this);
    gridTimer->setSingleShot(true);
    gridTimer->setInterval(60);
    connect(gridTimer, &QTimer::timeout, this, [this] { ViewChanged(); });
    connect(view_, &grvocx::view::GrvocxView::ViewChanged, gridTimer, qOverload<>(&QTimer::start));
    // The point prompts show while a point is asked for; the line is emptied once the input
    // ends, unless something else was written there meanwhile.
    connect(view_, &grvocx::view::GrvocxView::Prompt, this, [this](const QString& text) {
        if (!text.isEmpty()) {
            txtMSG().setText(text);
            promptMostrato_ = text;
        } else {
            if (!promptMostrato_.isEmpty() && txtMSG().text() == promptMostrato_)
                txtMSG().setText({});
            promptMostrato_.clear();
        }
    });
    // A name typed at a point prompt is no point: the line says what the prompt takes, beside
    // the prompt, and goes with it.
    connect(view_, &grvocx::view::GrvocxView::TextAtPointPrompt, this, [this] {
        if (!traduzioni)
            return;
        const QString riga = txtMSG().text();
        const QString avviso = traduzioni->GetMessage(QStringLiteral("PNT01"));
        const QString testo = riga.isEmpty() ? avviso : riga + QStringLiteral("  ") + avviso;
        if (!promptMostrato_.isEmpty() && riga == promptMostrato_)
            promptMostrato_ = testo;
        txtMSG().setText(testo);
    });
}

frmPianta::~frmPianta()
{
    // The layer must not keep the split control that goes now.
    if (edificio)
        for (int16_t n = 1; n <= edificio->nLayer; ++n)
            if (clsLayer* l = edificio->layer(n); l && l->AUX == splitter_.get())
                l->AUX = nullptr;
    aux_->SetEventSink(nullptr);
    splitter_.reset();
    // The view listens to the engine: it goes before it.
    delete view_;
    view_ = nullptr;
}

void frmPianta::buildControls()
{
    buildToolbar();

    forms::Control& msg = Add(ControlKind::TextBox, QStringLiteral("txtMSG"));
    msg.Move(kToolbarWidth, 0, 14760, kMessageHeight);
    static_cast<QLineEdit*>(msg.widget())->setReadOnly(true);
    msg.SetForeColor(QColor(0, 0, 160));
    connect(&msg, &forms::Control::Click, this, [this] { tornaPronto(); });

    forms::Control& graf = Add(ControlKind::Hosted, QStringLiteral("dbGraf"));
    graf.SetHostedWidget(view_);
    graf.Move(kToolbarWidth, kMessageHeight, 14760, 10000);

    // The association bar lies over the drawing's top-left corner while association is on.
    forms::Control& bar = Add(ControlKind::PictureBox, QStringLiteral("PicIcon"), 1);
    bar.Move(kToolbarWidth + 60, kMessageHeight + 60, 1350, 375);
    bar.SetBackColor(Qt::white);
    bar.Tag = QStringLiteral("noRedim");
    const struct {
        int index;
        const char* caption;
        const char* key;
        const char* tooltip;
    } association[] = {
        {10, "R", "d74", "Select network"}, {9, "M", "d75", "Select master"}, {11, "S", "d76", "Add slave"}};
    for (int i = 0; i < 3; ++i) {
        forms::Control& b =
            Add(ControlKind::CommandButton, QStringLiteral("cmdIcon"), association[i].index, &bar);
        b.SetCaption(QString::fromLatin1(association[i].caption));
        b.SetToolTipText(QString::fromLatin1(association[i].key));
        b.Tag = QStringLiteral("noRedim");
        b.Move(45 + i * 435, 30, 405, 315);
        b.SetFontBold(true);
        const int index = association[i].index;
        connect(&b, &forms::Control::Click, this, [this, index] { cmdIcon_Click(index); });
    }
    bar.SetVisible(false);

    buildStatusStrip();

    // Texts of the split control's point prompts and popup menu, kept as hidden labels so that
    // they are translated with the window.
    const char* splitTexts[] = {"End", "Undo", "Delete all", "Continue", "From point:", "To point:"};
    for (int i = 0; i < 6; ++i) {
        forms::Control& l = Add(ControlKind::Label, QStringLiteral("lbDescr"), 8 + i);
        l.SetCaption(QString::fromLatin1(splitTexts[i]));
        l.DataField = QStringLiteral("d%1").arg(46 + i);
        l.SetVisible(false);
    }

    buildMenus();
}

void frmPianta::buildToolbar()
{
    forms::Control& bar = Add(ControlKind::PictureBox, QStringLiteral("PicIcon"), 0);
    bar.Move(0, 0, kToolbarWidth, 11520);
    bar.SetBackColor(Qt::white);
    bar.Tag = QStringLiteral("noRedim");
    double top = 30;
    for (const Pulsante& p : kBarra) {
        forms::Control& b = Add(ControlKind::CommandButton, QStringLiteral("cmdIcon"), p.index, &bar);
        b.Move(30, top, kButton - 60, kButton - 60);
        b.Tag = QStringLiteral("noRedim");
        b.SetToolTipText(QString::fromLatin1(p.key));
        auto* button = static_cast<QPushButton*>(b.widget());
        button->setIcon(QIcon(iconaBarra(p.index, 64)));
        button->setIconSize(QSize(28, 28));
        button->setAccessibleName(QString::fromLatin1(p.tooltip));
        const int index = p.index;
        connect(&b, &forms::Control::Click, this, [this, index] { cmdIcon_Click(index); });
        top += kButton - 30;
        // A small gap between the groups: file, edit, units, accessories, networks.
        if (p.index == 16 || p.index == 6 || p.index == 8 || p.index == 13 || p.index == 14)
            top += 90;
    }
}

void frmPianta::buildStatusStrip()
{
    forms::Control& strip = Add(ControlKind::PictureBox, QStringLiteral("Picture1"));
    strip.Move(kToolbarWidth, 11160, 14760, kStatusHeight);
    strip.Tag = QStringLiteral("noRedim");

    double left = 120;
    auto label = [&](int index, const QString& text, const char* key, double width) -> forms::Control& {
        forms::Control& l = Add(ControlKind::Label, QStringLiteral("lbDescr"), index, &strip);
        l.SetCaption(text);
        if (key)
            l.DataField = QString::fromLatin1(key);
        l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l.Move(left, 30, width, 285);
        left += width + 60;
        return l;
    };
    // The boxes hold any length of text: their limits are those of the number, held when it is
    // read (a cut at a few characters turned "-180" into "-18").
    auto box = [&](const QString& name, const QString& text, double width) -> forms::Control& {
        forms::Control& t = Add(ControlKind::TextBox, name, -1, &strip);
        t.SetText(text);
        t.Move(left, 15, width, 315);
        left += width + 240;
        return t;
    };

    label(2, QStringLiteral("Status:"), "d77", 900);
    forms::Control& status = Add(ControlKind::Label, QStringLiteral("lbStatus"), -1, &strip);
    status.SetCaption(QStringLiteral("Ready"));
    status.SetForeColor(QColor(200, 0, 0));
    status.SetFontBold(true);
    status.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status.Move(left, 30, 2000, 285);
    status.SetHandCursor(true);
    connect(&status, &forms::Control::Click, this, [this] { tornaPronto(); });
    left += 2000 + 240;

    label(1, QStringLiteral("Snap:"), "d36", 700);
    // Written in the window's language, as the box is read in it.
    forms::Control& snap = box(QStringLiteral("txt_SnapVal"), formatUserNumber(kSnapIniziale), 700);
    snap.SetForeColor(QColor(200, 0, 0));
    connect(&snap, &forms::Control::Change, this, [this] { txtSnapVal_Change(); });
    connect(static_cast<QLineEdit*>(snap.widget()), &QLineEdit::returnPressed, this,
            [this] { txtSnapVal_Enter(); });

    label(14, QStringLiteral("Grid val.:"), "d78", 1300);
    forms::Control& gridBox = box(QStringLiteral("txtGridVal"), QStringLiteral("5"), 700);
    gridBox.widget()->installEventFilter(this);
    connect(static_cast<QLineEdit*>(gridBox.widget()), &QLineEdit::returnPressed, this,
            [this] { txtGridVal_Enter(); });

    label(0, QStringLiteral("Rotation:"), "d37", 1100).SetVisible(false);
    forms::Control& rot = box(QStringLiteral("txtRot"), QStringLiteral("0"), 600);
    rot.SetAlignment(Qt::AlignRight);
    rot.SetVisible(false);

    // The cursor read-out, at the strip's right end (DisponiControlli places it).
    label(3, QStringLiteral("X:"), nullptr, 300);
    forms::Control& x = box(QStringLiteral("txtX"), QStringLiteral("0"), kCoordinate);
    label(7, QStringLiteral("Y:"), nullptr, 300);
    forms::Control& y = box(QStringLiteral("txtY"), QStringLiteral("0"), kCoordinate);
    for (forms::Control* c : {&x, &y}) {
        static_cast<QLineEdit*>(c->widget())->setReadOnly(true);
        c->SetAlignment(Qt::AlignRight);
    }
}

void frmPianta::buildMenus()
{
    struct Voce {
        const char* name;
        int index;
        const char* key;
        const char* caption;
        bool visible;
    };
    auto menu = [this](int index, const char* key, const char* caption) -> forms::Control& {
        forms::Control& top = Add(ControlKind::MenuItem, QStringLiteral("parFiles"), index);
        top.Tag = QString::fromLatin1(key);
        top.SetCaption(QString::fromLatin1(caption));
        return top;
    };
    auto items = [this](forms::Control& parent, std::initializer_list<Voce> voci,
                        const std::function<void(int)>& click) {
        for (const Voce& v : voci) {
            forms::Control& item = Add(ControlKind::MenuItem, QString::fromLatin1(v.name), v.index, &parent);
            item.Tag = QString::fromLatin1(v.key);
            item.SetCaption(QString::fromLatin1(v.caption));
            item.SetVisible(v.visible);
            const int index = v.index;
            connect(&item, &forms::Control::Click, this, [click, index] { click(index); });
        }
    };

    items(menu(0, "d0", "Files"),
          {{"mnFiles", 2, "d7", "Save", true},
           {"mnFiles", 4, "d8", "Import DWG", true},
           {"mnFiles", 5, "d9", "Export DXF", true},
           {"mnFiles", 6, "d52", "Print", true},
           {"mnFiles", 8, "d10", "Clear", true},
           {"mnFiles", 9, "d11", "Redraw", true},
           {"mnFiles", 11, "d12", "Quit", true}},
          [this](int i) { mnFiles_Click(i); });
    items(menu(1, "d1", "Modify"),
          {{"mnModifica", 0, "d13", "Define", true},
           {"mnModifica", 2, "d14", "Move", true},
           {"mnModifica", 3, "d15", "Move arrow", false},
           {"mnModifica", 4, "d16", "Rotate", true},
           {"mnModifica", 5, "d17", "Pipes lenght", false},
           {"mnModifica", 7, "d18", "Delete", true},
           {"mnModifica", 8, "d35", "Ortho", false},
           {"mnModifica", 9, "d55", "Grid", true}},
          [this](int i) { mnModifica_Click(i); });
    (*this)(QStringLiteral("mnModifica"), 5).SetEnabled(false);
    for (int i : {8, 9}) {
        QAction* check = (*this)(QStringLiteral("mnModifica"), i).action();
        check->setCheckable(true);
        check->setChecked(true);
    }
    items(menu(2, "d3", "Rooms"),
          {{"mnLocali", 0, "d25", "Insert", false},
           {"mnLocali", 1, "d53", "Draw", true},
           {"mnLocali", 2, "d54", "Dividi", true}},
          [this](int i) { mnLocali_Click(i); });
    forms::Control& terminali = menu(3, "d4", "Terminals");
    items(terminali, {{"mnUI", 0, "d26", "Indoor units", true}}, [this](int) { mnUI_Click(); });
    items(terminali, {{"mnUE", 0, "d29", "Outdoor units", true}}, [this](int) { mnUE_Click(); });
    items(menu(5, "d6", "Association"),
          {{"mnCalcolo", 0, "d57", "Can Bus Management", true},
           {"mnCalcolo", 1, "d58", "T-Lan Management", false},
           {"mnCalcolo", 2, "d59", "Verify", true}},
          [this](int i) { mnCalcolo_Click(i); });
    for (auto [index, key, caption] :
         {std::tuple{6, "d33", "Wiring"}, {7, "d52", "Print"}, {8, "d56", "Layers"}}) {
        forms::Control& top = menu(index, key, caption);
        const int i = index;
        connect(&top, &forms::Control::Click, this, [this, i] { parFiles_Click(i); });
    }
    forms::Control& help = Add(ControlKind::MenuItem, QStringLiteral("mnH"), 0);
    help.SetCaption(QStringLiteral("?"));
    items(help,
          {{"mnHelp", 0, "d79", "Guida in linea", true},
           {"mnHelp", 1, "d80", "Informazioni su Tesmo CAD", true}},
          [this](int i) { mnHelp_Click(i); });
}

// --- life cycle ---------------------------------------------------------------------------------

void frmPianta::OnLoad()
{
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    if (utilities)
        utilities->adeguaControlli(*this, 0, -200);
    gravikaux::CMolvexCtrl::setGetPointStrings(
        (*this)(QStringLiteral("lbDescr"), 12).Caption().toStdString(),
        (*this)(QStringLiteral("lbDescr"), 13).Caption().toStdString());
    gravikaux::CMolvexCtrl::setMenuItems((*this)(QStringLiteral("lbDescr"), 8).Caption().toStdString(),
                                         (*this)(QStringLiteral("lbDescr"), 9).Caption().toStdString(),
                                         (*this)(QStringLiteral("lbDescr"), 10).Caption().toStdString(),
                                         (*this)(QStringLiteral("lbDescr"), 11).Caption().toStdString());
    if (clsLayer* l = layer())
        l->AUX = splitter_.get();
    // Every opening starts from half a unit, written in the language the window speaks now (the
    // design text is that of the language it was first shown in).
    (*this)(QStringLiteral("txt_SnapVal")).SetText(formatUserNumber(kSnapIniziale));
    txtSnapVal_Change();
    if (const auto snap = numeroNeiLimiti((*this)(QStringLiteral("txt_SnapVal")).Text(), kLimitiSnap))
        snapConfermato_ = static_cast<float>(*snap);
    ortho_ = true;
    grid_ = true;
    associazione_ = false;
    (*this)(QStringLiteral("PicIcon"), 1).SetVisible(false);
    setMode(QStringLiteral("Ready"));
    DisponiControlli();
    // The window is activated as soon as it is on screen (also where the platform sends no
    // activation, as under a scripted user).
    QTimer::singleShot(0, this, [this] {
        if (IsLoaded() && isVisible()) {
            Activate();
            ViewChanged(); // the grid over the window shown first
        }
    });
}

void frmPianta::OnActivate()
{
    esegui([this] {
        if (umLayer == -1) {
            umLayer = 2;
            Windows::Get<frmUM>().ShowModal();
        }
        clsLayer* l = layer();
        clsGRAVIK* c = cad();
        if (l && c) {
            UnitaDelLayer(*c, *l);
            if (const auto snap = numeroNeiLimiti((*this)(QStringLiteral("txt_SnapVal")).Text(), kLimitiSnap))
                c->oSnapVal = static_cast<float>(*snap) - 0.5f;
            // A layer opened on an older road may not have the split control yet.
            l->AUX = splitter_.get();
        }
    });
    DisponiControlli();
    // The network view lasts until the window is next activated (a dialog closed).
    if (associazione_)
        esegui([this] { fineAssociazione(); });
}

void frmPianta::UnitaDelLayer(clsGRAVIK& cad, const clsLayer& layer)
{
    static constexpr double kScale[] = {1000, 100, 1};
    if (layer.UMSelected < 0 || layer.UMSelected > 2)
        return;
    cad.ScX = cad.ScY = kScale[layer.UMSelected];
    if (cad.schema) {
        const auto limits = frmUM::unitLimits(layer.UMSelected);
        cad.schema->SetUnitLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5], limits[6],
                                  limits[7]);
    }
}

void frmPianta::ApriLayer(clsGRAVIK& cad, clsLayer& l, const QString& foglio)
{
    cad.schema = engine_.get();
    cad.view = drawingView_.get();
    cad.Text = messageLine_.get();
    engine_->NewDrawing();
    cad.SetColor();
    // A save the program could not finish is finished or undone first, by the rows committed.
    SalvataggioDisegno::riprendi(l.db(), l.codProgetto, l.NomeLayer, foglio);
    // The layer's rows are read from the database while the drawing's files are read on other
    // threads: neither waits for the other.
    cad.ApriFoglioSchema(foglio, 255, 255, 255, [&] {
        l.setCAD(&cad);
        l.loadLayer();
    });
    if (l.BackGround.isEmpty())
        l.BackGroundVisible = 0;
    else {
        cad.setBackGround(l.BackGround);
        l.BackGroundVisible = 1;
    }
    // The window shown when the layer was last saved; a layer never shown shows all of it. A
    // layer with nothing in it yet gets the window it opens on as its own: the view must not
    // re-fit to the first lines the user draws while drawing the next.
    if (l.ViewXMax > l.ViewXMin && l.ViewYMax > l.ViewYMin)
        engine_->ZoomWindow(l.ViewXMin, l.ViewYMin, l.ViewXMax, l.ViewYMax);
    else if (!engine_->fullExtents().empty()) // a plan over its background: all of both
        engine_->ZoomMode(0);
    else
        engine_->holdViewWindow();
    umLayer = edificio->UMSelectedLayer();
    // The layer opened here always has the window's split control.
    l.AUX = splitter_.get();
    // A drawing that does not match the saved rows (saved by an older version, or its files
    // replaced) is brought in line with them and saved so, and the user is told what was done.
    // Rows whose drawing cannot be rebuilt (a room's row holds no outline) are left as they
    // are: with nothing done, nothing is told, at this opening or the next.
    UnitaDelLayer(cad, l);
    const clsLayer::Riallineamento fatto = l.riallineaDisegno();
    if (fatto.cambiato()) {
        l.saveLayer();
        LayerMessages::drawingRealigned(l.NomeLayer, fatto);
    }
}

void frmPianta::RilasciaAdattatore(clsGRAVIK& cad)
{
    if (cad.schema == engine_.get()) {
        cad.schema = nullptr;
        cad.view = nullptr;
    }
    if (cad.Text == messageLine_.get())
        cad.Text = nullptr;
}

void frmPianta::ScaricaSenzaSalvare()
{
    senzaSalvare_ = true;
    Unload();
    senzaSalvare_ = false;
}

bool frmPianta::OnQueryUnload()
{
    if (senzaSalvare_)
        return true;
    // A click still at work (asking for points) ends first; the window stays for now.
    if (inClick_) {
        view_->pointInput().cancel();
        return false;
    }
    // A layer that could not be saved keeps the window open; the building has told the user.
    if (edificio && edificio->curLayer)
        return edificio->saveLayer();
    return true;
}

void frmPianta::OnUnload()
{
    if (clsLayer* l = layer()) {
        if (clsGRAVIK* c = cad(); c && c->schema == engine_.get()) {
            // Unsaved, the drawing stays as the last save wrote it, beside the rows of that save.
            if (senzaSalvare_)
                c->scartaModifiche();
            c->ChiudiFoglioSchema(fileBase());
        }
        if (l->AUX == splitter_.get())
            l->AUX = nullptr;
    }
    engine_->NewDrawing();
    txtMSG().setText({});
    if (frmOpen* browser = Windows::Existing<frmOpen>(); browser && browser->IsLoaded())
        esegui([browser] { browser->aggiornaPreview(); });
}

void frmPianta::resizeEvent(QResizeEvent* event)
{
    forms::Form::resizeEvent(event);
    DisponiControlli();
}

void frmPianta::DisponiControlli()
{
    const double width = Width();
    double height = Height();
    if (QMenuBar* bar = menuBar(); bar && bar->isVisible())
        height -= bar->height() * forms::kTwipsPerPixel;
    if (width <= kToolbarWidth || height <= kMessageHeight + kStatusHeight)
        return;
    (*this)(QStringLiteral("PicIcon"), 0).Move(0, 0, kToolbarWidth, height);
    (*this)(QStringLiteral("txtMSG")).Move(kToolbarWidth, 0, width - kToolbarWidth, kMessageHeight);
    (*this)(QStringLiteral("dbGraf"))
        .Move(kToolbarWidth, kMessageHeight, width - kToolbarWidth, height - kMessageHeight - kStatusHeight);
    (*this)(QStringLiteral("Picture1"))
        .Move(kToolbarWidth, height - kStatusHeight, width - kToolbarWidth, kStatusHeight);
    // The cursor read-out keeps to the right end of the strip.
    double right = width - kToolbarWidth - 120;
    for (auto [name, index, w] : {std::tuple{"txtY", -1, kCoordinate},
                                  {"lbDescr", 7, 300.0},
                                  {"txtX", -1, kCoordinate},
                                  {"lbDescr", 3, 300.0}}) {
        forms::Control& c = (*this)(QString::fromLatin1(name), index);
        right -= w;
        c.SetLeft(right);
        c.SetWidth(w);
        right -= name[0] == 't' ? 120 : 60;
    }
    forms::Control& association = (*this)(QStringLiteral("PicIcon"), 1);
    association.Move(kToolbarWidth + 60, kMessageHeight + 60, 1350, 375);
    association.widget()->raise();
}

// --- mode and status boxes ----------------------------------------------------------------------

void frmPianta::setMode(const QString& mode)
{
    operazione_ = mode;
    showMode();
}

void frmPianta::showMode()
{
    (*this)(QStringLiteral("lbStatus")).SetCaption(operazione_);
}

void frmPianta::tornaPronto()
{
    setMode(QStringLiteral("Ready"));
    txtMSG().setText({});
}

void frmPianta::MouseMove(double x, double y)
{
    (*this)(QStringLiteral("txtX")).SetText(coordinata(x));
    (*this)(QStringLiteral("txtY")).SetText(coordinata(y));
}

QString frmPianta::coordinata(double value)
{
    // Two places, with the decimal sign of the window's language, as its other boxes read it.
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), userDecimalSign());
}

void frmPianta::txtSnapVal_Change()
{
    // Every key changes the text: a snap is taken as soon as it reads as one ("0," on the
    // way to "0,5" does), and the snap in use stays while the text does not.
    if (const auto snap = numeroNeiLimiti((*this)(QStringLiteral("txt_SnapVal")).Text(), kLimitiSnap))
        impostaSnap(static_cast<float>(*snap));
}

void frmPianta::impostaSnap(float value)
{
    if (clsGRAVIK* c = cad()) {
        c->SnapVal = value;
        c->oSnapVal = value - 0.5f;
    }
}

void frmPianta::txtSnapVal_Enter()
{
    // Enter confirms the snap: a text that does not read is told then, not at every key, and
    // the snap goes back to the one confirmed before the typing began.
    const auto snap =
        leggiCasella((*this)(QStringLiteral("txt_SnapVal")), kLimitiSnap, QStringLiteral("NUM05"));
    if (snap)
        snapConfermato_ = static_cast<float>(*snap);
    impostaSnap(snapConfermato_);
}

void frmPianta::txtGridVal_Enter()
{
    const std::optional<double> step =
        leggiCasella((*this)(QStringLiteral("txtGridVal")), kLimitiGriglia, QStringLiteral("NUM06"));
    if (!grid_ || !step)
        return;
    if (clsGRAVIK* c = cad())
        c->GridVal = static_cast<float>(*step);
    esegui([this] { ridisegnaGriglia(); });
}

void frmPianta::ViewChanged()
{
    if (grid_ && IsLoaded())
        esegui([this] { ridisegnaGriglia(); });
}

void frmPianta::ridisegnaGriglia()
{
    clsGRAVIK* c = cad();
    clsLayer* l = layer();
    if (!c || !l || c->schema != engine_.get())
        return;
    // The grid follows a zoom made while a command asks for points on its own layer: the
    // engine's current layer is given back, or the command's next edges would land on the grid's.
    const int corrente = engine_->CurrentLayer();
    const auto ridaiStrato = qScopeGuard([&] {
        if (engine_->layer(corrente))
            engine_->SetCurrentLayer(corrente);
    });
    // A step that does not read keeps the grid drawn with the step before (Enter told why).
    if (const auto step = numeroNeiLimiti((*this)(QStringLiteral("txtGridVal")).Text(), kLimitiGriglia))
        c->GridVal = static_cast<float>(*step);
    const grvocx::Box w = engine_->viewWindow();
    if (!w.empty() && c->GridVal > 0 &&
        std::max(w.maxX - w.minX, w.maxY - w.minY) / c->GridVal > kMaxGridLines) {
        c->xLayerVisible(3, 0);
        return;
    }
    c->DrawGrid(fileBase());
    c->xLayerVisible(3, 1);
}

void frmPianta::abilitaComandi(bool enabled)
{
    for (forms::Control* c : Controls()) {
        if (c->Kind() == ControlKind::CommandButton)
            c->SetEnabled(enabled);
    }
    if (QMenuBar* bar = menuBar())
        bar->setEnabled(enabled);
}

// --- helpers ------------------------------------------------------------------------------------

clsLayer* frmPianta::layer() const
{
    return edificio ? edificio->curLayer : nullptr;
}

clsGRAVIK* frmPianta::cad() const
{
    return edificio ? edificio->CAD.get() : nullptr;
}

QString frmPianta::fileBase() const
{
    clsLayer* l = layer();
    return l ? AppPath(percorsoApp, QStringLiteral("Progetti\\") + l->NomeFileLayer()) : QString();
}

bool frmPianta::esegui(const std::function<void()>& comando)
{
    try {
        comando();
        return true;
    } catch (const std::exception& errore) {
        SegnalaErrore(QStringLiteral("Fin01"), errore);
        return false;
    }
}

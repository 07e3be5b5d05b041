// Sheets, layer files, palette and visibility of the drawing adapter. Picking, moving and the
// grid are in clsGRAVIK_pick.cpp.
#include "drawing/clsGRAVIK.h"

#include "core/AppPaths.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "drawing/PlanOnPaper.h"
#include "grvocx/grvocx.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

std::string path(const QString& nome, const char* suffix)
{
    return (nome + QLatin1String(suffix)).toStdString();
}

// The hourglass while a background drawing is read; restored on every way out.
class WaitCursor
{
  public:
    WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

clsGRAVIK::clsGRAVIK() = default;
clsGRAVIK::~clsGRAVIK() = default;

const std::array<const char*, 11>& clsGRAVIK::fileSuffixes()
{
    static const std::array<const char*, 11> all{kSuffixBlocchi, kSuffixEtichette, kSuffixUt,    kSuffixCBas,
                                                 kSuffixTLan,    kSuffixLoc,       kSuffixBase,  kSuffixTemp,
                                                 kSuffixTemp1,   kSuffixTemp2,     kSuffixWiring};
    return all;
}

QString clsGRAVIK::blockLibraryPath()
{
    return AppPath(percorsoApp, QStringLiteral("\\Blocchi\\Blocchi.dxf"));
}

clsLayerSheet& clsGRAVIK::entry(int16_t n)
{
    if (n < 1 || n > static_cast<int16_t>(sheets_.size()))
        throw std::out_of_range("sheet entry " + std::to_string(n) + " is outside 1 to 10");
    return sheets_[n - 1];
}

const clsLayerSheet& clsGRAVIK::sheet(int16_t n) const
{
    return const_cast<clsGRAVIK*>(this)->entry(n);
}

int16_t clsGRAVIK::oLayerValue(int16_t n) const
{
    return sheet(n).Layer;
}

QString clsGRAVIK::oLayerName(int16_t n) const
{
    return sheet(n).Name;
}

int16_t clsGRAVIK::oLayerVisible(int16_t n) const
{
    return sheet(n).Visible;
}

clsTraduzioni* clsGRAVIK::translations() const
{
    return Traduzioni ? Traduzioni : traduzioni.get();
}

bool clsGRAVIK::makePlanFile(const QString& nome, const PlanFile& file)
{
    schema->SetCurrentLayer(file.layer);
    const QString base = nome + QLatin1String(file.suffix);
    if (clsUtilities().EsisteFile(base + QStringLiteral(".dbf")))
        return true;
    schema->CreateLayerFile(base.toStdString(), 50);
    if (file.withLibrary) {
        try {
            schema->LoadDrawing(blockLibraryPath().toStdString());
        } catch (...) {
            // No half-made file: the next opening makes it again, with the library.
            schema->ReleaseLayer(file.layer);
            QFile::remove(base + QStringLiteral(".dbf"));
            QFile::remove(base + QStringLiteral(".ndx"));
            throw;
        }
    }
    return false;
}

void clsGRAVIK::completePlanFile(const PlanFile& file, bool existed)
{
    // A blocks file made while the library was missing gets it now that it is back; the
    // records just read tell, the file is not read again.
    schema->SetCurrentLayer(file.layer);
    if (existed && file.withLibrary && !schema->layer(file.layer)->holdsSection("B"))
        schema->LoadDrawing(blockLibraryPath().toStdString());
}

void clsGRAVIK::setUpPlanFile(const QString& nome, const PlanFile& file)
{
    schema->SetCurrentLayer(file.layer);
    schema->SetLayerPen("0", file.color, file.style);
    schema->SetLayerFlags(3);
    clsLayerSheet& e = entry(file.n);
    e.Layer = file.layer;
    e.Name = QString::fromLatin1(file.name);
    e.SourceFile = nome + QLatin1String(file.suffix);
    e.Enable = file.enable;
    // The entry remembers a sheet the user hid across openings while the engine starts each
    // sheet shown: the engine is told, or it would draw what a click can no longer pick.
    if (e.Visible != 1)
        schema->ShowNamedLayer(e.Name.toStdString(), e.Visible);
}

void clsGRAVIK::ApriFoglioSchema(const QString& nome, int16_t bkr, int16_t bkg, int16_t bkb,
                                 const std::function<void()>& meanwhile)
{
    static constexpr PlanFile files[] = {
        {1, oLayerBlocchi, kSuffixBlocchi, "Blocks", 3, 1, true, true},
        {2, oLayerEtichette, kSuffixEtichette, "Label", 1, 1, false, false},
        {3, oLayerUt, kSuffixUt, "UT", 20, 0, false, false},
        {4, oLayerC_Bas, kSuffixCBas, "Can-Bas", 30, 1002, true, false},
        {5, oLayerT_Lan, kSuffixTLan, "T-Lan", 6, 1002, true, false},
        {6, oLayerLoc, kSuffixLoc, "Rooms", 31, 2, true, false},
    };
    SetColor();
    schema->SetSheetStyle(6);
    schema->SetSheetFlag(1);
    schema->SetBackgroundColor(bkr, bkg, bkb);
    std::array<bool, std::size(files)> existed{};
    for (size_t i = 0; i < std::size(files); ++i)
        existed[i] = makePlanFile(nome, files[i]);
    // The library's blocks come into the engine before the definitions of the other files, as
    // they always have: a file holding it is bound on its own first. The others, the large
    // ones among them, are read side by side.
    std::vector<grvocx::Grvocx::LayerFileBinding> others;
    for (size_t i = 0; i < std::size(files); ++i) {
        const std::string base = path(nome, files[i].suffix);
        if (files[i].withLibrary) {
            schema->SetCurrentLayer(files[i].layer);
            schema->AttachLayerFile(base, files[i].name);
            completePlanFile(files[i], existed[i]);
        } else {
            others.push_back({files[i].layer, base, files[i].name});
        }
    }
    schema->AttachLayerFiles(others, meanwhile);
    for (const PlanFile& file : files) {
        setUpPlanFile(nome, file);
        if (file.layer == oLayerUt)
            schema->SetLayerGuide(true); // the grid spans the window shown: fitting the view ignores it
    }
    schema->SetCurrentLayer(oLayerBlocchi);
    redraw();
}

bool clsGRAVIK::ChiudiFoglioSchema(const QString&, QString* causa)
{
    if (!schema)
        return false;
    // Every file is closed even when one cannot be written, and the failure is reported:
    // an unwritten layer file is lost drawing work. A layer whose write failed is let go all
    // the same: left bound, it would keep the engine from starting another drawing, and a
    // later write would put its rows over the file long after the user was told they were not.
    bool written = true;
    for (int16_t layer : {oLayerBlocchi, oLayerEtichette, oLayerLoc, oLayerUt, oLayerC_Bas, oLayerT_Lan}) {
        try {
            schema->SetCurrentLayer(layer);
            schema->BindLayerFile("");
            continue;
        } catch (const std::exception& error) {
            if (written && causa)
                *causa = QString::fromUtf8(error.what());
        } catch (...) {
        }
        written = false;
        schema->ReleaseLayer(layer);
    }
    return written;
}

void clsGRAVIK::scartaModifiche()
{
    if (!schema)
        return;
    for (int16_t layer : {oLayerBlocchi, oLayerEtichette, oLayerLoc, oLayerUt, oLayerC_Bas, oLayerT_Lan})
        schema->MarkWritten(layer);
}

void clsGRAVIK::ApriFoglioWiring(const QString& nome, int16_t, int16_t, int16_t)
{
    schema->SetSheetStyle(6);
    schema->SetSheetFlag(1);
    schema->SetBackgroundColor(240, 240, 240);
    SetColor();
    schema->SetCurrentLayer(oLayerWiring);
    schema->CreateLayerFile(path(nome, kSuffixWiring), 200);
    schema->LoadDrawing(blockLibraryPath().toStdString());
    schema->BindLayerFile(path(nome, kSuffixWiring));
    schema->SetLayerPen("0", 7, 1);
    schema->SetCurrentLayer(oLayerWiring);
}

void clsGRAVIK::ChiudiFoglioWiring(const QString&)
{
    // The diagram is drawn anew from the rows at every opening: nothing of it is written.
    schema->ReleaseLayer(oLayerWiring);
}

ScratchLayer clsGRAVIK::ApriFoglioTemp(const QString& nome, const QString& NomeFileBgk)
{
    ScratchLayer temp(*schema, oLayerTemp, nome + QLatin1String(kSuffixTemp));
    schema->LoadDrawing(NomeFileBgk.toStdString());
    schema->SetLayerPen("0", 10, 1);
    return temp;
}

clsGRAVIK::AreaDivisioni clsGRAVIK::ClearAreaDivisioni(const QString& nome)
{
    const auto piece = [&](int16_t layer, const char* suffix) {
        ScratchLayer bound(*schema, layer, nome + QLatin1String(suffix));
        schema->SetLayerPen("0", 31, 1);
        return bound;
    };
    ScratchLayer first = piece(oLayerTemp1, kSuffixTemp1);
    ScratchLayer second = piece(oLayerTemp2, kSuffixTemp2);
    schema->SetCurrentLayer(oLayerBase);
    return {std::move(first), std::move(second)};
}

void clsGRAVIK::clearDrawing(const QString& nome)
{
    const std::pair<int16_t, const char*> files[] = {
        {oLayerBlocchi, kSuffixBlocchi}, {oLayerBase, kSuffixBase},  {oLayerEtichette, kSuffixEtichette},
        {oLayerUt, kSuffixUt},           {oLayerC_Bas, kSuffixCBas}, {oLayerT_Lan, kSuffixTLan}};
    for (auto [layer, suffix] : files) {
        schema->SetCurrentLayer(layer);
        schema->CreateLayerFile(path(nome, suffix), 50);
    }
}

void clsGRAVIK::redraw()
{
    schema->ClearScreen(0);
    for (int16_t layer : {oLayerUt, oLayerEtichette, oLayerBlocchi, oLayerLoc, oLayerC_Bas, oLayerT_Lan}) {
        schema->SetCurrentLayer(layer);
        schema->RedrawLayer();
    }
}

void clsGRAVIK::redrawWiring()
{
    schema->ClearScreen(0);
    schema->SetCurrentLayer(oLayerWiring);
    schema->RedrawLayer();
}

void clsGRAVIK::SetColor()
{
    struct Colour {
        int index, r, g, b;
    };
    constexpr Colour palette[] = {
        {31, 0, 0, 200},     {6, 255, 0, 0},      {3, 100, 100, 100}, {15, 240, 240, 240}, {16, 245, 150, 33},
        {20, 220, 220, 220}, {21, 200, 200, 200}, {22, 35, 50, 193},  {23, 98, 90, 243},   {30, 0, 150, 0}};
    for (const auto& c : palette)
        schema->SetPaletteColor(c.index, c.r, c.g, c.b);
}

void clsGRAVIK::setBackGround(const QString& nomeFileBKG)
{
    schema->ClearNamedLayer("BackDwg");
    if (nomeFileBKG.isEmpty() || !clsUtilities().EsisteFile(nomeFileBKG))
        return;
    const std::string file = nomeFileBKG.toStdString();
    WaitCursor wait;
    schema->OpenDrawingHandle(file);
    schema->SetPaletteColor(10, 0, 0, 0);
    schema->AttachReferenceDrawing("", file, "BackDwg", 10);
    schema->RedrawLayer();
}

void clsGRAVIK::xColorLayer()
{
    for (int16_t n = 1; n <= nLayers - 1; ++n) {
        clsLayerSheet& e = entry(n);
        if (e.Name == QLatin1String("UT"))
            xLayerVisible(n, 0);
        if (e.Name != QLatin1String("Can-Bas")) {
            schema->SetCurrentLayer(e.Layer);
            schema->SetLayerPen("0", 21, 0);
        }
    }
}

void clsGRAVIK::xReDefLayer()
{
    applyPlanPens(*schema);
}

void clsGRAVIK::xLayerVisible(int16_t n, int16_t valore)
{
    clsLayerSheet& e = entry(n);
    e.Visible = valore;
    schema->ShowNamedLayer(e.Name.toStdString(), valore);
    schema->Regenerate();
}

void clsGRAVIK::xLayerVisibleName(const QString& n, int16_t valore)
{
    for (int16_t i = 1; i <= nLayers; ++i) {
        clsLayerSheet& e = entry(i);
        if (e.Name == n) {
            schema->ShowNamedLayer(n.toStdString(), valore);
            e.Visible = valore;
            schema->Regenerate();
            return;
        }
    }
}

QString clsGRAVIK::getNomeLayerSelezionato() const
{
    switch (layerSelected) {
    case oLayerBase:
        return QStringLiteral("layerBase");
    case oLayerEtichette:
        return QStringLiteral("layerEtichette");
    case oLayerLoc:
        return QStringLiteral("layerLoc");
    case oLayerC_Bas:
        return QStringLiteral("LayerC_Bas");
    case oLayerT_Lan:
        return QStringLiteral("LayerT_Lan");
    case oLayerBlocchi:
        return QStringLiteral("layerBlocchi");
    case oLayerUt:
        return QStringLiteral("LayerUt");
    default:
        return QStringLiteral("Nothing");
    }
}

void clsGRAVIK::SetMSG(const QString& cod)
{
    clsTraduzioni* t = translations();
    if (Text && t)
        Text->setText(t->GetMessage(cod));
}

void clsGRAVIK::AggiornaBlocco(clsIndoorUnit*, clsBuffer&) {}
void clsGRAVIK::CopyPianta(const QString&, const QString&) {}
void clsGRAVIK::ApriFoglioPiping(const QString&, int16_t, int16_t, int16_t) {}
void clsGRAVIK::ChiudiFoglioPiping(const QString&) {}

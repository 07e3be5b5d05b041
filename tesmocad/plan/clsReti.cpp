#include "plan/clsReti.h"

#include "core/AppSettings.h"
#include "core/clsUtilities.h"
#include "dao/dao.h"
#include "drawing/EntityFields.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"

#include <cmath>

void clsReti::SetMSG(const QString& code)
{
    CAD->SetMSG(code);
}

QString clsReti::GetLunghezza(double x1, double y1, double x2, double y2, bool angolare)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = angolare ? std::abs(dx) + std::abs(dy) : std::sqrt(dx * dx + dy * dy);
    return QString::number(length, 'f', 2);
}

void clsReti::setLunghezza(int16_t layer)
{
    using entity_fields::number;
    LungRete = 0;
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(layer);
    engine.SeekEntity(entity_fields::key("E", IDGrafico));
    if (!engine.Found())
        return;
    const std::string id = engine.GetEntityId();
    double drawn = 0; // drawing units
    // The records of one id are consecutive: the walk ends at the first record of another.
    for (; !engine.EndOfRecords() && engine.GetEntityId() == id; engine.NextRecord(1)) {
        if (!entity_fields::startsWith(entity_fields::text(engine, "DESCR"), "LINE"))
            continue;
        const QString segment = GetLunghezza(number(engine, "VX1"), number(engine, "VY1"),
                                             number(engine, "VX2"), number(engine, "VY2"), true);
        drawn += segment.toDouble();
    }
    // Lengths are kept in metres, like the cable and network limits and the cable quantities
    // of the bill of materials; the layer draws in its own unit (ScX units per metre).
    const double unitsPerMetre = CAD->ScX > 0 ? CAD->ScX : 1.0;
    LungRete = static_cast<float>(drawn / unitsPerMetre);
    KindOfCable = GetKindOfCable(LungRete);
}

QString clsReti::GetKindOfCable(double lengthMetres) const
{
    auto db = dao::OpenDatabase(DBPath, QStringLiteral(";pwd=") + AppSettings::ProjectsPassword());
    // The length is compared as a whole number of metres, rounded half away from zero.
    const qint64 metres = std::llround(lengthMetres);
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT * FROM KindOfCable WHERE (Rete = ?) AND (Lmax >= ?) ORDER BY Lmax"),
        {Tipo, metres});
    const QString cable =
        rs->EOF_() ? QStringLiteral("-") : clsUtilities().getField(*rs, QStringLiteral("Cavo"));
    rs->Close();
    return cable;
}

void clsReti::drawLine(int16_t layer, double x1, double y1, double x2, double y2, int16_t flag)
{
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(layer);
    engine.AddLine(IDGrafico.trimmed().toStdString(), x1, y1, x2, y2);
    // The first line of a network without an id gives the network its id.
    if (IDGrafico.trimmed().isEmpty())
        IDGrafico = QString::fromStdString(engine.GetEntityId());
    if (flag == 0)
        engine.RedrawLayer();
}

void clsReti::drawlineCB(double& x1, double& y1, double& x2, double& y2, int16_t flag)
{
    drawLine(clsGRAVIK::oLayerC_Bas, x1, y1, x2, y2, flag);
}

void clsReti::drawlineTL(double& x1, double& y1, double& x2, double& y2, int16_t flag)
{
    drawLine(clsGRAVIK::oLayerT_Lan, x1, y1, x2, y2, flag);
}

void clsReti::addTerminale()
{
    ++NTerminali;
    if (NTerminali > 5)
        Full_TL = true;
    const int16_t limitCB = Tipo == QLatin1String("C-BUS") ? 99 : 207;
    if (NTerminali > limitCB)
        Full_CB = true;
}

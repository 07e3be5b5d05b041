// What a layer's rows and its drawing each name, sorted, for tests that compare the two: the ids
// of the unit blocks, of the unit and room rows, and of every entity on a drawing layer.
#pragma once

#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"

#include <QStringList>

// The ids of the unit blocks ("TI", "TE", "PC") on the blocks layer of the engine's open sheet.
inline QStringList unitBlocks(const grvocx::Grvocx& engine)
{
    QStringList ids;
    if (const grvocx::DrawingLayer* blocks = engine.layer(clsGRAVIK::oLayerBlocchi))
        for (const grvocx::Record& r : blocks->rows())
            if (!r.deleted && r.section == "E" && r.is(grvocx::kind::Insert) &&
                (r.block == "TI" || r.block == "TE" || r.block == "PC"))
                ids << QString::fromStdString(r.id.str());
    ids.sort();
    return ids;
}

// The drawing ids of the layer's unit rows.
inline QStringList unitIds(const clsLayer& layer)
{
    QStringList ids;
    for (int k = 1; k <= layer.nUI(); ++k)
        ids << layer.ui(k).IDGrafico;
    ids.sort();
    return ids;
}

// The drawing ids of the layer's rooms.
inline QStringList roomIds(const clsLayer& layer)
{
    QStringList ids;
    for (int k = 1; k <= layer.nLocali(); ++k)
        ids << layer.locale(k).IDGrafico.trimmed();
    ids.sort();
    return ids;
}

// The ids of every entity on a drawing layer, each once.
inline QStringList drawnIds(const grvocx::Grvocx& engine, int16_t number)
{
    QStringList ids;
    if (const grvocx::DrawingLayer* layer = engine.layer(number))
        for (const grvocx::Record& r : layer->rows())
            if (!r.deleted && r.section == "E")
                ids << QString::fromStdString(grvocx::trim(r.id));
    ids.removeDuplicates();
    ids.sort();
    return ids;
}

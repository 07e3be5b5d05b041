// A new layer "L1" of project "P1" with its plan sheet open (see layer_fixture.h), and helpers
// that place the units of a plant: ordinary units with a serial card, an interface and a room,
// and super masters.
#pragma once

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/layer/tests/layer_fixture.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

// The message of that code in the current language.
inline QString text(const char* code)
{
    return traduzioni->GetMessage(QString::fromLatin1(code));
}

class PlantTest : public LayerTest
{
  protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        layer = &openNewLayer(QStringLiteral("L1"));
    }

    struct UnitSpec {
        int16_t serialCard = 0;
        int16_t interface = -1;
        QString room = QStringLiteral("-");
    };
    // An ordinary unit at (x, y).
    clsIndoorUnit& unit(double x, double y, UnitSpec kind)
    {
        buffer->resetBuffer();
        buffer->TipoTerminale = 1;
        buffer->SerialCard = kind.serialCard;
        buffer->codLocale = kind.room;
        clsIndoorUnit& u = placeUnit(*layer, x, y);
        u.Interface = kind.interface;
        return u;
    }
    clsIndoorUnit& unit(double x, double y) { return unit(x, y, UnitSpec{}); }
    // A super master of that type at (x, y); TipoTerminale 5 as the super-master dialog sets it.
    clsIndoorUnit& superMaster(double x, double y, int16_t type)
    {
        buffer->resetBuffer();
        buffer->SuperMaster = type;
        buffer->TipoTerminale = 5;
        EXPECT_TRUE(layer->addUI(x, y, *buffer, QStringLiteral("add"), 0));
        buffer->resetBuffer();
        return *layer->curui;
    }

    // Live entity records of a drawing layer, section E.
    std::vector<const grvocx::Record*> records(int drawingLayer) const
    {
        std::vector<const grvocx::Record*> out;
        if (const grvocx::DrawingLayer* l = engine->layer(drawingLayer))
            for (const auto& r : l->records())
                if (!r.deleted && r.section == "E")
                    out.push_back(&r);
        return out;
    }

    clsLayer* layer = nullptr;
};

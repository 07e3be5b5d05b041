// A plan sheet on a fresh copy of the built application folder: the engine with scripted point
// input, the adapter bound to it with a message line and a fixed view window, the translation
// service on the copied texts database and scripted message boxes. Header-only so that the
// adapter's and the plant records' tests share it.
#pragma once

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/tests/copy_tree.h"
#include "drawing/clsGRAVIK.h"
#include "forms/testing.h"
#include "grvocx/grvocx.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sheet_fixture
{

// A view with a window the test sets; records XOR previews and zoom calls.
class FixedView : public DrawingView
{
  public:
    grvocx::Box window;
    std::vector<std::string> xorDrawn;
    std::vector<int> zooms; // modes; 99 for ZoomPrevious

    grvocx::Box viewWindow() const override { return window; }
    void zoomMode(int mode) override { zooms.push_back(mode); }
    void zoomPrevious() override { zooms.push_back(99); }
    void xorDrawEntity(const std::string& id, int) override { xorDrawn.push_back(id); }
};

} // namespace sheet_fixture

class SheetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const QString built = qEnvironmentVariable("TESMOCAD_APP_DIR", QStringLiteral(TESMOCAD_TEST_APP_DIR));
        ASSERT_FALSE(built.isEmpty()) << "TESMOCAD_APP_DIR is not set";
        ASSERT_TRUE(dir.isValid());
        for (const QString& folder :
             {QStringLiteral("Archivi"), QStringLiteral("Progetti"), QStringLiteral("Blocchi")})
            test_support::copyTree(built + '/' + folder, dir.path() + '/' + folder);
        savedAppPath = percorsoApp;
        percorsoApp = dir.path() + '/';
        texts.path = percorsoApp;
        texts.OpenDb();

        engine.setPointInput(&input);
        cad.schema = &engine;
        cad.Text = &line;
        cad.Traduzioni = &texts;
        cad.view = &view;
        view.window.add({-25, -5});
        view.window.add({25, 5});
    }

    void TearDown() override { percorsoApp = savedAppPath; }

    // The file base of layer `id`, as the layer composes it.
    QString base(int id = 1) const
    {
        return dir.path() + QStringLiteral("/Progetti/L") +
               QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0'));
    }
    void openSheet(int id = 1) { cad.ApriFoglioSchema(base(id), 255, 255, 255); }

    // Ids of the live entity records of a drawing layer, section E, in record order.
    std::vector<const grvocx::Record*> records(int layer, const char* kind = nullptr) const
    {
        std::vector<const grvocx::Record*> out;
        if (const grvocx::DrawingLayer* l = engine.layer(layer))
            for (const auto& r : l->records())
                if (!r.deleted && r.section == "E" && (!kind || r.kind == kind))
                    out.push_back(&r);
        return out;
    }

    QTemporaryDir dir;
    QString savedAppPath;
    clsTraduzioni texts;
    grvocx::Grvocx engine;
    grvocx::ScriptedPointInput input;
    sheet_fixture::FixedView view;
    MemoryMessageLine line;
    clsGRAVIK cad;
    forms::testing::ScriptedMessageBoxes boxes;
    forms::testing::BeepCounter beeps;
};

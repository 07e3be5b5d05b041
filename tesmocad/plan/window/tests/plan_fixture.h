// The plan window reached as the user reaches it: the start page's Open project, a project with
// one layer in the browser, the layer selected, Open layer. Each test plays the user inside the
// plan window through a script (the window is modal); points asked on the drawing come from a
// scripted point input, dialogs from the scripted modal runner.
#pragma once

#include "core/Windows.h"
#include "core/browser/frmOpen.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "core/projects/clsDatiProgetto.h"
#include "core/projects/clsProgetti.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "gravikaux/molvex_ctrl.h"
#include "gravikaux/popup_menus.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/window/SceltaFileDisegno.h"
#include "plan/window/frmPianta.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <deque>
#include <functional>

// Runs a short Python program with the system's DXF reader (ezdxf) on the file; its output.
inline QString ezdxf(const QString& program, const QString& file)
{
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), program, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Answers of the plan window's file dialog, in order; an empty answer is a cancelled dialog.
class ScriptedFiles : public SceltaFileDisegno
{
  public:
    ScriptedFiles() { ImpostaSceltaFileDisegno(this); }
    ~ScriptedFiles() override { ImpostaSceltaFileDisegno(nullptr); }
    void answer(const QString& file) { answers_.push_back(file); }
    QString Apri(QWidget*, const QString&, const QString& filtro) override
    {
        filter = filtro;
        return next();
    }
    QString Salva(QWidget*, const QString&, const QString& proposto, const QString&) override
    {
        proposed = proposto;
        return next();
    }
    QString proposed;
    QString filter; // offered by the open dialog asked last
    int asked = 0;

  private:
    QString next()
    {
        ++asked;
        if (answers_.empty())
            return {};
        QString a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::deque<QString> answers_;
};

// Ends every cut line from the split control's popup menu; `shown` runs as the menu shows.
class EndTheCutLine : public gravikaux::PopupMenus
{
  public:
    int TrackPopup(const gravikaux::PopupMenu&, int32_t) override
    {
        if (shown)
            shown();
        return gravikaux::kCmdEnd;
    }
    std::function<void()> shown;
};

// Point input that tells the test each time a point is asked for, then answers from `inner`.
class WatchedPointInput : public grvocx::PointInput
{
  public:
    WatchedPointInput(grvocx::PointInput& inner, std::function<void()> asked)
        : inner_(inner), asked_(std::move(asked))
    {
    }
    grvocx::PointAnswer getPoint(const std::string& prompt, std::optional<grvocx::Point> base,
                                 grvocx::RubberBand band) override
    {
        asked_();
        return inner_.getPoint(prompt, base, band);
    }

  private:
    grvocx::PointInput& inner_;
    std::function<void()> asked_;
};

class PlanWindowTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        clsDatiProgetto record;
        record.Code = QStringLiteral("P1");
        record.customer = QStringLiteral("ACME");
        record.salesRep = QStringLiteral("Rossi");
        record.Data = QStringLiteral("05/03/2024");
        clsProgetti(percorsoApp).addProgetto(record);
        edificio->setProgetto(QStringLiteral("P1"));
        edificio->addLayer(QStringLiteral("L1"));
        edificio->setUMSelectedLayer(2);
        edificio->saveLayer();
    }

    frmOpen& browser()
    {
        if (frmOpen* b = Windows::Existing<frmOpen>(); b && b->IsLoaded())
            return *b;
        frmStart& start = Windows::Get<frmStart>();
        start.Load();
        start.EseguiComando(1);
        return Windows::Get<frmOpen>();
    }
    QListWidget& layerList()
    {
        return *static_cast<QListWidget*>(browser()(QStringLiteral("lstLayer")).widget());
    }

    // Selects the first layer and opens it; `inside` plays the user in the plan window.
    void openLayer(const std::function<void(frmPianta&)>& inside)
    {
        frmOpen& b = browser();
        layerList().setCurrentRow(0);
        modals.On(QStringLiteral("frmPianta"), [this, inside](forms::Form& form) {
            auto& plan = static_cast<frmPianta&>(form);
            plan.dbGraf().setPointInput(&points);
            plan.AUX().SetPopupMenus(&cutMenus);
            inside(plan);
            plan.AUX().SetPopupMenus(nullptr);
        });
        press(b, QStringLiteral("cmdOpenLayer"));
    }

    static void press(forms::Form& form, const QString& button, int index = -1)
    {
        static_cast<QPushButton*>(form(button, index).widget())->click();
    }

    // The indoor-unit dialog confirmed with the model it proposes (its name kept in
    // `model`); a serial card, when asked, is then put into the buffer.
    void confirmUnitDialog(int16_t serialCard = 0)
    {
        modals.On(QStringLiteral("frmUI"), [this, serialCard](forms::Form& w) {
            model = w(QStringLiteral("txtModello")).Text();
            press(w, QStringLiteral("cmdConferma"));
            if (serialCard)
                buffer->SerialCard = serialCard;
        });
    }

    clsLayer& layer() const { return *edificio->curLayer; }

    int rows(const QString& table) const
    {
        return edificio->dbProgetti()
            .OpenRecordset(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codProgetto = 'P1' AND codLayer = 'L1'")
                    .arg(table))
            ->Value(0)
            .toInt();
    }

    // A plan of no units, networks or rooms, and no drawing files.
    void emptyPlan()
    {
        for (const char* table : {"UInterne", "RetiCB", "RetiTL", "Locali"})
            edificio->dbProgetti().Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        const QString progetti = folder->File(QStringLiteral("Progetti"));
        for (const QString& f : QDir(progetti).entryList({QStringLiteral("L*")}))
            QFile::remove(progetti + QLatin1Char('/') + f);
    }
    // The menu item `index` of `menu`, chosen as the user does.
    static void trigger(frmPianta& p, const QString& menu, int index) { p(menu, index).action()->trigger(); }
    static void trigger(frmPianta& p, const char* menu, int index)
    {
        trigger(p, QString::fromLatin1(menu), index);
    }
    // A rectangular room with its corners on the snap.
    void drawRoom(frmPianta& p, double x0, double y0, double x1, double y1)
    {
        trigger(p, "mnLocali", 1);
        for (auto [x, y] : {std::pair{x1, y0}, {x1, y1}, {x0, y1}})
            points.point(x, y);
        points.cancel();
        p.MouseClick(1, x0, y0);
    }

    QString model;
    grvocx::ScriptedPointInput points;
    EndTheCutLine cutMenus;
    ScriptedFiles files;
};

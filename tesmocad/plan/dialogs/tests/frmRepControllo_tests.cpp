// The network check report shows the text of the layer's last check.
#include "plan/dialogs/frmPipeLenght.h"
#include "plan/dialogs/frmRepControllo.h"
#include "plan/dialogs/frmReti.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "core/modPrincipale.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>

TEST_F(PlanDialogTest, ReportShowsTheLayersCheckTextInTheCurrentLanguage)
{
    layer->repReti = QStringLiteral("Rete 12: Err01\nRete 14: OK");
    frmRepControllo& report = Windows::Get<frmRepControllo>();
    QString shown;
    modals.On(QStringLiteral("frmRepControllo"), [&](forms::Form&) { shown = report.Testo(); });
    report.ShowModal();
    EXPECT_EQ(shown, layer->repReti);
    EXPECT_EQ(report.Caption(), QStringLiteral("Verifica reti"));

    // A later check shows its own text, in the language chosen meanwhile.
    english();
    layer->repReti = QStringLiteral("all fine");
    report.ShowModal();
    EXPECT_EQ(shown, QStringLiteral("all fine"));
    EXPECT_EQ(report.Caption(), QStringLiteral("Network check"));
}

// A report line longer than the window is broken at its words, as a multi-line box does: none
// of it runs past the right edge, and the text is the report's, whole.
TEST_F(PlanDialogTest, ReportLinesLongerThanTheWindowAreWrapped)
{
    english();
    layer->repReti =
        QStringLiteral("Units connected to no network :3 - connect them before generating the "
                       "wiring diagram. ") +
        QStringLiteral("A second sentence on the same line, to be sure it is long. ").repeated(3);
    frmRepControllo& report = Windows::Get<frmRepControllo>();
    int pastTheEdge = -1, lines = 0;
    modals.On(QStringLiteral("frmRepControllo"), [&](forms::Form& w) {
        auto* box = w.findChild<QPlainTextEdit*>();
        ASSERT_NE(box, nullptr);
        QApplication::processEvents();
        pastTheEdge = box->horizontalScrollBar()->maximum();
        lines = box->document()->firstBlock().layout()->lineCount();
    });
    report.ShowModal();
    EXPECT_EQ(pastTheEdge, 0);
    EXPECT_GT(lines, 1);
    EXPECT_EQ(report.Testo(), layer->repReti);
}

// The windows without a button of their own close by Escape: a desktop that draws no window
// frames gives them no close box.
TEST_F(PlanDialogTest, ButtonlessWindowsCloseByEscape)
{
    layer->repReti = QStringLiteral("Rete 12: Err01");
    const struct {
        const char* name;
        std::function<void()> show;
    } windows[] = {
        {"frmRepControllo", [] { Windows::Get<frmRepControllo>().ShowModal(); }},
        {"frmRetiCB", [] { Windows::Get<frmRetiCB>().ShowModal(); }},
        {"frmRetiTL", [] { Windows::Get<frmRetiTL>().ShowModal(); }},
        // The pipe lengths are written one by one as each is entered: nothing is pending.
        {"frmPipeLenght", [] { Windows::Get<frmPipeLenght>().ShowModal(); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        bool closed = false;
        modals.On(QString::fromLatin1(w.name), [&](forms::Form& form) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form,
                            Qt::Key_Escape);
            closed = !form.IsLoaded() && !form.isVisible();
            if (!closed)
                form.Unload();
        });
        w.show();
        EXPECT_TRUE(closed);
    }
}

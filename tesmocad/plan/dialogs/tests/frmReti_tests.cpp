// The network information boxes show the layer's current networks.
#include "plan/dialogs/frmReti.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "plan/clsReti.h"

namespace
{

// The captions of the first kRows controls of the `name` array, in index order.
QStringList shown(forms::Form& box, const char* name)
{
    QStringList texts;
    for (int i = 0; i < frmReti::kRows; ++i)
        texts << box(QString::fromLatin1(name), i).Caption();
    return texts;
}

} // namespace

// The length is written in the box's language, whatever the system's locale (here German).
TEST_F(PlanDialogTest, NetworkBoxesShowTheCurrentNetworksWithTheirKindAsAMessage)
{
    // Kept so the default locale can be put back at the end.
    const QLocale saved;
    // German writes decimals with a comma. "12,5" in Italian and "7.5" in English show the format
    // follows the box's language, not the locale.
    QLocale::setDefault(QLocale(QLocale::German));
    struct Case {
        QString kind;
        QString shownKind;
    };
    // A generated network's kind is spelled "C-BUS": it reads as the same message.
    for (const Case& c : {Case{"C-Bus", "C-Bus"}, Case{"C-BUS", "C-Bus"}, Case{"RS485", "RS485"}}) {
        SCOPED_TRACE(c.kind.toStdString());
        // " 12 " is shown as "12".
        ASSERT_TRUE(layer->addReteC_Bus(QStringLiteral(" 12 "), c.kind));
        clsReti& network = *layer->curReteCB;
        network.NTerminali = 4;
        network.LungRete = 12.5f;
        network.KindOfCable = QStringLiteral("FG7-2x1");
        QStringList values, captions;
        modals.On(QStringLiteral("frmRetiCB"), [&](forms::Form& box) {
            values = shown(box, "LbRis");
            captions = shown(box, "lbDescr");
        });
        Windows::Get<frmRetiCB>().ShowModal();
        // The kind is shown as its message: "C-BUS" reads "C-Bus".
        EXPECT_EQ(values, (QStringList{"12", c.shownKind, "4", "12,5", "FG7-2x1"}));
        EXPECT_EQ(captions[1], QStringLiteral("Tipo di rete: "));
        EXPECT_EQ(captions[2], QStringLiteral("Terminali [N°]: "));
    }

    english();
    // English now, so the length must read "7.5" even under German.
    ASSERT_TRUE(layer->addReteT_Lan(QStringLiteral("77")));
    layer->curReteTL->NTerminali = 6;
    layer->curReteTL->LungRete = 7.5f;
    layer->curReteTL->KindOfCable = QStringLiteral("-");
    QStringList values, captions;
    modals.On(QStringLiteral("frmRetiTL"), [&](forms::Form& box) {
        values = shown(box, "LbRis");
        captions = shown(box, "lbDescr");
        EXPECT_EQ(box.Caption(), QStringLiteral("Network:"));
    });
    Windows::Get<frmRetiTL>().ShowModal();
    EXPECT_EQ(values, (QStringList{"77", "t-LAN", "6", "7.5", "-"}));
    EXPECT_EQ(captions[2], QStringLiteral("Terminals [N°]: "));
    // The default locale is restored for the tests after this one.
    QLocale::setDefault(saved);
}

// A network's length shows every digit its single needs and never an exponent.
TEST_F(PlanDialogTest, NetworkLengthShowsTheSingleWholeInFixedForm)
{
    ASSERT_TRUE(layer->addReteT_Lan(QStringLiteral("77")));
    // 123456790.0f is stored as the nearest float, 123456792, and every digit of it is shown.
    // 0.00001 appears in fixed form, not with an exponent.
    for (const auto& [length, text] : {std::pair{0.00001f, "0,00001"}, std::pair{12.345679f, "12,345679"},
                                       std::pair{123456790.0f, "123456792"}}) {
        layer->curReteTL->LungRete = length;
        QStringList values;
        modals.On(QStringLiteral("frmRetiTL"), [&](forms::Form& box) { values = shown(box, "LbRis"); });
        Windows::Get<frmRetiTL>().ShowModal();
        // Checked first, so values[3] exists.
        ASSERT_EQ(values.size(), frmReti::kRows);
        EXPECT_EQ(values[3], QString::fromLatin1(text));
    }
}

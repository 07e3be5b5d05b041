// The network check over small limits: the checks by super-master type, the protocol rule,
// length faults and colouring, the master/slave faults the limits do not describe, the t-LAN
// members' switches and probes, and the report text.
#include "drawing/layer/tests/plant_fixture.h"

#include "core/NumeroDigitato.h"

#include "core/clsTraduzioni.h"
#include "dao/dao.h"
#include "drawing/layer/NetworkCheckTexts.h"

#include <rapidcheck/gtest.h>

#include <bit>
#include <charconv>

namespace
{

// The expected ErrorMessage gives each code's translated text followed by " :\r\n", in the order
// listed; for example {"Err01","Err04"} gives text(Err01) + " :\r\n" + text(Err04) + " :\r\n", and
// an empty list gives the OK text and one line break.
QString findings(const std::vector<const char*>& codes)
{
    if (codes.empty())
        return text("OK") + "\r\n";
    QString out;
    for (const char* code : codes)
        out += text(code) + " :\r\n";
    return out;
}

class LayerCheckTest : public PlantTest
{
  protected:
    // ControlloWizard starts out true, so each test can see whether the check turned it false.
    void SetUp() override
    {
        PlantTest::SetUp();
        // Small limits; lengths in metres.
        db().Execute(QStringLiteral(
            "UPDATE LinitiReti SET MaxLReteTL = 30, MaxLReteCB = 100, MaxLReteRS485 = 200, MaxSlaveCB_CA = "
            "2, "
            "MaxSlaveCB_CH = 3, MaxMasterCB_CA = 1, MaxMasterCB_CH = 2, MaxUICB_CA = 4, MaxUICB_CH = 5, "
            "MaxUICB_PC_MB = 3, MaxUICB_PC_Mc = 5, MaxUICB_mA = 4"));
        layer->ControlloWizard = true;
    }

    // A C-Bus network `id` drawn as one line, holding a super master of `type` (-1: none),
    // `masters` masters (addresses 21, 22 ...) and `slaves` slaves of the first master.
    clsReti& network(const QString& id, int16_t type, int masters, int slaves, double row = 0)
    {
        // The super master stands at x = -10 with address 128. The masters are their own fathers,
        // and every slave names 21, the first master, as its father.
        if (type >= 0) {
            clsIndoorUnit& sm = superMaster(-10, row, type);
            sm.IDCanBus = id;
            sm.MyAddress = 128;
        }
        for (int i = 0; i < masters; ++i) {
            clsIndoorUnit& m = unit(5.0 * i, row);
            m.IDCanBus = id;
            m.MyAddress = m.MyFatherAddress = static_cast<int16_t>(21 + i);
        }
        for (int i = 0; i < slaves; ++i) {
            clsIndoorUnit& s = unit(5.0 * i, row - 5);
            s.IDCanBus = id;
            s.MyAddress = static_cast<int16_t>(40 + i);
            s.MyFatherAddress = 21;
        }
        // The network's line carries the network id as its entity id, so the colouring can be
        // looked up under that id.
        engine->SetCurrentLayer(clsGRAVIK::oLayerC_Bas);
        engine->AddLine(id.toStdString(), 0, row, 1, row);
        EXPECT_TRUE(layer->addReteC_Bus(id, QStringLiteral("C-Bus")));
        return *layer->curReteCB;
    }
    // An entity that was never coloured has no entry in the map and counts as not coloured.
    bool coloured(int drawingLayer, const QString& id) const
    {
        const auto& colours = engine->layer(drawingLayer)->entityColors;
        const auto it = colours.find(id.toStdString());
        return it != colours.end() && it->second == clsGRAVIK::oColSelected;
    }
};

// A type of -1 means no super master; lines are the expected codes in report order; protocol is
// the expected Protocollo; coloured tells whether the network's line ends up in the selection
// colour.
struct CBusCase {
    const char* name;
    int16_t type;
    int masters, slaves;
    int16_t terminals;
    float metres;
    std::vector<const char*> lines;
    const char* protocol;
    bool coloured;
};

class LayerCheckCBusTest : public LayerCheckTest, public ::testing::WithParamInterface<CBusCase>
{
};

} // namespace

// Terminal count and length are set on the network directly, not measured from the drawing.
TEST_P(LayerCheckCBusTest, NetworkIsCheckedAgainstTheLimitsOfItsType)
{
    const CBusCase& c = GetParam();
    clsReti& n = network(QStringLiteral("N1"), c.type, c.masters, c.slaves);
    n.NTerminali = c.terminals;
    n.LungRete = c.metres;
    layer->ControlloReti();

    EXPECT_EQ(n.ErrorMessage, findings(c.lines));
    EXPECT_EQ(n.Protocollo, QString::fromLatin1(c.protocol));
    EXPECT_EQ(n.nMaster, c.masters);
    EXPECT_EQ(n.nSuperMaster, c.type >= 0 ? 1 : 0);
    EXPECT_EQ(coloured(clsGRAVIK::oLayerC_Bas, "N1"), c.coloured);
    // Only codes that start with "Err" fail the check; "info" lines leave ControlloWizard true.
    bool faults = false;
    for (const char* code : c.lines)
        faults = faults || QString::fromLatin1(code).startsWith("Err");
    EXPECT_EQ(layer->ControlloWizard, !faults);
}

// With the limits from SetUp, a network without a super master passes with 1 master, 3 slaves, 4
// terminals and 100 m, and fails with one more of each. Type 2 reports Mod-Bus at 3 terminals and
// the brand protocol at 4, and its length is judged against the RS485 limit of 200 m rather than
// the C-Bus limit of 100 m. In every case the line is coloured exactly when Err01 is listed.
INSTANTIATE_TEST_SUITE_P(
    , LayerCheckCBusTest,
    ::testing::Values(
        CBusCase{"NoSuperMasterAtLimits", -1, 1, 3, 4, 100, {}, "-", false},
        CBusCase{
            "NoSuperMasterOverLimits", -1, 2, 4, 5, 101, {"Err01", "Err02", "Err04", "Err05"}, "-", true},
        CBusCase{"Type1AtLimits", 1, 1, 2, 5, 100, {}, "-", false},
        CBusCase{"Type1OverLimits", 1, 2, 3, 6, 50, {"Err02", "Err04", "Err05"}, "-", false},
        CBusCase{"Type0AtLimits", 0, 2, 3, 6, 100, {}, "-", false},
        CBusCase{"Type0OverLimits", 0, 3, 4, 7, 101, {"Err01", "Err02", "Err04", "Err05"}, "-", true},
        CBusCase{"Type2ModBus", 2, 1, 0, 3, 10, {"info1"}, "Mod-Bus", false},
        CBusCase{"Type2BrandProtocol", 2, 1, 0, 4, 10, {"info2"}, "Pravel", false},
        CBusCase{"Type2TooManyTerminals", 2, 1, 0, 6, 10, {"Err04"}, "-", false},
        CBusCase{"Type2LongerThanCBusLimitOnly", 2, 1, 0, 3, 150, {"info1"}, "Mod-Bus", false},
        CBusCase{"Type2TooLong", 2, 1, 0, 3, 201, {"Err01", "info1"}, "Mod-Bus", true},
        CBusCase{"Type3AtLimit", 3, 1, 0, 5, 200, {}, "-", false},
        CBusCase{"Type3TooManyTerminals", 3, 1, 0, 6, 10, {"Err04"}, "-", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerCheckTest, ReportListsEveryNetworkInMetresAndTheUnconnectedUnits)
{
    // At this scale units are 20000 drawing units, or 20 m, apart, so no unit falls near another.
    cad().ScX = cad().ScY = 1000; // a millimetre layer
    clsReti& cBus = network(QStringLiteral("N1"), -1, 1, 0);
    cBus.LungRete = 12.5f; // metres, whatever the drawing unit
    clsIndoorUnit& a = unit(0, -20000);
    clsIndoorUnit& b = unit(0, -25000);
    a.Interface = 1;
    ASSERT_TRUE(layer->addReteT_Lan(QStringLiteral("T1")));
    clsReti& tLan = *layer->curReteTL;
    a.IDT_Lan = b.IDT_Lan = QStringLiteral("T1");
    tLan.LungRete = 10;
    // These two units belong to no network; the report's last sentence counts them as 2.
    unit(0, -30000);
    unit(0, -35000);

    // The lengths with the decimal sign of the report's language, whatever the system's locale.
    const QLocale saved;
    // With German as the default locale, the point for language 1 and the comma for language 0
    // show that the report's language decides the decimal sign.
    QLocale::setDefault(QLocale(QLocale::German));
    const auto expected = [&](const char* length) {
        // Each network gives its id, kind, length and findings, followed by a blank line pair; the
        // count of unconnected units comes last.
        return text("Inf01") + " N1\r\n" + text("Inf02") + " C-Bus\r\n" + text("Inf03") + " " + length +
               "\r\n" + findings({}) + "\r\n\r\n" + text("Inf01") + " T1\r\n" + text("Inf02") + " t-LAN\r\n" +
               text("Inf03") + " 10\r\n" + findings({}) + "\r\n\r\n" + text("Inf04") + " :2" + text("Inf05");
    };
    traduzioni->linguaVideo = 1;
    layer->ControlloReti();
    EXPECT_EQ(layer->repReti, expected("12.5"));
    traduzioni->linguaVideo = 0;
    layer->ControlloReti();
    EXPECT_EQ(layer->repReti, expected("12,5"));
    EXPECT_TRUE(layer->ControlloWizard);
    QLocale::setDefault(saved);

    // A second run gives the same: nothing accumulates.
    layer->ControlloReti();
    EXPECT_EQ(layer->repReti, expected("12,5"));
    // nMaster stays at 1 after three runs, so the counts are reset on every run.
    EXPECT_EQ(cBus.nMaster, 1);
    EXPECT_EQ(layer->nMasterControl(), 1);
}

// Whatever single a network's length holds, the report writes it in fixed form with every
// digit it needs: the text reads back as the same single, read as the windows read numbers.
TEST_F(LayerCheckTest, ReportWritesANetworksLengthAsATextThatReadsBackAsIt)
{
    clsReti& cBus = network(QStringLiteral("N1"), -1, 1, 0);
    const QString prima = text("Inf03") + QLatin1Char(' ');
    const bool held = rc::check("a network's length in the report reads back as it", [&] {
        const auto bits = *rc::gen::inRange<uint32_t>(0, 0x7f800000); // every finite single >= 0
        const auto length = std::bit_cast<float>(bits);
        cBus.LungRete = length;
        layer->ControlloReti();
        // If the label were missing, indexOf would return -1 and da would be prima.size() - 1,
        // which the next assertion rejects.
        const qsizetype da = layer->repReti.indexOf(prima) + prima.size();
        RC_ASSERT(da >= prima.size());
        const QString text = layer->repReti.mid(da, layer->repReti.indexOf(QLatin1Char('\r'), da) - da);
        RC_LOG() << length << " shown \"" << text.toStdString() << "\"\n";
        // userNumberDigits turns the text of the report's language into plain digits; a text it
        // cannot read gives nullopt.
        const std::optional<QString> digits = userNumberDigits(text, traduzioni->linguaVideo);
        RC_ASSERT(digits.has_value());
        const std::string shown = digits->toStdString();
        float read = -1;
        // The fixed-format parse must consume the whole text and give back the same single, so a
        // length written with too few digits would fail.
        const auto r =
            std::from_chars(shown.data(), shown.data() + shown.size(), read, std::chars_format::fixed);
        RC_ASSERT(r.ec == std::errc());
        RC_ASSERT(r.ptr == shown.data() + shown.size());
        RC_ASSERT(read == length);
    });
    // rc::check returns false when it finds a counterexample, and the failing length is logged
    // through RC_LOG.
    EXPECT_TRUE(held);
}

TEST_F(LayerCheckTest, EmptyLayerGivesAnEmptyReportAndUnconnectedUnitsOnlyTheirSentence)
{
    layer->ControlloReti();
    EXPECT_EQ(layer->repReti, QString());
    unit(0, 0);
    layer->ControlloReti();
    // One unit: the sentence speaks of one.
    EXPECT_EQ(layer->repReti, text("Inf04.1") + " :1" + text("Inf05.1"));
}

TEST_F(LayerCheckTest, SlaveWithoutItsMasterAndMastersSharingAnAddressFailTheirNetwork)
{
    network(QStringLiteral("N1"), -1, 1, 1);
    // The slave is the last unit the helper added, and ui is indexed from 1. Father 99 matches no
    // master.
    clsIndoorUnit& orphan = layer->ui(layer->nUI());
    orphan.MyFatherAddress = 99;
    clsReti& twoMasters = network(QStringLiteral("N2"), -1, 1, 0, -20);
    clsIndoorUnit& second = unit(30, -20);
    second.IDCanBus = QStringLiteral("N2");
    second.MyAddress = second.MyFatherAddress = 21;
    // With 2 terminals the terminal limit is met, so only the two masters against a limit of one
    // give Err05.
    twoMasters.NTerminali = 2;
    // The limits allow one master: the duplicate is reported on its own besides Err05.
    layer->ControlloReti();

    EXPECT_FALSE(layer->ControlloWizard);
    // reteCB(1) is N1, the first network added; its message holds only the missing-master line.
    EXPECT_EQ(layer->reteCB(1).ErrorMessage,
              NetworkCheckTexts::missingMaster(traduzioni.get(), orphan.MyAddress, 99) + " :\r\n");
    EXPECT_EQ(twoMasters.ErrorMessage,
              text("Err05") + " :\r\n" + NetworkCheckTexts::duplicateMaster(traduzioni.get(), 21) + " :\r\n");
}

TEST_F(LayerCheckTest, MissingLimitsRowIsAConfigurationErrorNotANetworkFault)
{
    network(QStringLiteral("N1"), -1, 1, 0);
    // With the limits row gone, the whole report is the noLimits text.
    db().Execute(QStringLiteral("DELETE FROM LinitiReti"));
    layer->ControlloReti();

    EXPECT_FALSE(layer->ControlloWizard);
    EXPECT_EQ(layer->repReti, NetworkCheckTexts::noLimits(traduzioni.get()));
    // Headless roads (plant creation, wiring, report) run the check too: no box, the message line.
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(line.text(), layer->repReti);
    EXPECT_EQ(layer->reteCB(1).ErrorMessage, QString()); // no network was judged
}

TEST_F(LayerCheckTest, TLanTooLongIsColouredAndFails)
{
    ASSERT_TRUE(layer->addReteT_Lan(QStringLiteral("T1")));
    engine->SetCurrentLayer(clsGRAVIK::oLayerT_Lan);
    // The t-LAN limit is 30 m, so 31 gives Err01 and colours the line on the t-LAN layer.
    engine->AddLine("T1", 0, 0, 31, 0);
    layer->curReteTL->LungRete = 31;
    layer->ControlloReti();
    EXPECT_EQ(layer->curReteTL->ErrorMessage, findings({"Err01"}));
    EXPECT_TRUE(coloured(clsGRAVIK::oLayerT_Lan, "T1"));
    EXPECT_FALSE(layer->ControlloWizard);
}

namespace
{

struct ProbeCase {
    const char* name;
    int16_t interface;
    const char* interfaceBit;
    const char* interfaceBitAfter;
    int16_t sondeWithCTB, sondeWithoutCTB; // of plain units with SV 2
};

class LayerCheckTLanProbeTest : public LayerCheckTest, public ::testing::WithParamInterface<ProbeCase>
{
};

} // namespace

TEST_P(LayerCheckTLanProbeTest, PlainMembersGetTheirProbesAndSwitches)
{
    const ProbeCase& c = GetParam();
    clsIndoorUnit& withInterface = unit(0, 0);
    clsIndoorUnit& withCTB = unit(0, -5);
    clsIndoorUnit& withoutCTB = unit(0, -10);
    withInterface.Interface = c.interface;
    withInterface.Bit = QString::fromLatin1(c.interfaceBit);
    for (clsIndoorUnit* u : {&withCTB, &withoutCTB}) {
        // Both plain members start at "111111" with SV 2 and end at "111110"; only CTB and the
        // interface type change their probe counts.
        u->Bit = QStringLiteral("111111");
        u->SV = 2;
    }
    withCTB.CTB = 1;
    ASSERT_TRUE(layer->addReteT_Lan(QStringLiteral("T1")));
    for (clsIndoorUnit* u : {&withInterface, &withCTB, &withoutCTB})
        u->IDT_Lan = QStringLiteral("T1");
    layer->ControlloReti();

    EXPECT_EQ(withInterface.Bit, QString::fromLatin1(c.interfaceBitAfter));
    EXPECT_EQ(withCTB.Bit, QStringLiteral("111110"));
    EXPECT_EQ(withoutCTB.Bit, QStringLiteral("111110"));
    EXPECT_EQ(withCTB.NumeroSonde, c.sondeWithCTB);
    EXPECT_EQ(withoutCTB.NumeroSonde, c.sondeWithoutCTB);
}

// An interface of type 1 leaves both plain members with 2 probes. Types 3 and 2 give 3 probes with
// CTB and 1 without, and type 2 also clears the interface's last bit.
INSTANTIATE_TEST_SUITE_P(, LayerCheckTLanProbeTest,
                         ::testing::Values(ProbeCase{"InterfaceReadsTemperature", 1, "000001", "000001", 2,
                                                     2},
                                           ProbeCase{"InterfaceWithoutProbe", 3, "000000", "000000", 3, 1},
                                           ProbeCase{"InterfaceTypeT", 2, "000001", "000000", 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

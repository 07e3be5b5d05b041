// Network check: every network of the layer against the limits of table LinitiReti, the
// derived fields of the t-LAN members brought up to date, and the report in repReti.
//
// Lengths are held in metres, like the limits. A network's
// length limit follows its type (the super master on it), and the same limit decides both the
// colouring on the plan and the length fault in the report.
#include "drawing/layer/clsLayer.h"

#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/NetworkCheckTexts.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

#include <QLocale>

#include <optional>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

const QString kNone = QStringLiteral("-");

clsTraduzioni* languageOf(const clsGRAVIK* cad)
{
    return cad && cad->Traduzioni ? cad->Traduzioni : traduzioni.get();
}

// A network's length in the report: the decimal its single holds, every digit it needs, in
// fixed form, never rounded to fewer digits nor in exponent form, with the decimal sign of the
// report's language.
QString longRete(float metri, const clsGRAVIK* cad)
{
    const clsTraduzioni* t = languageOf(cad);
    const QChar sign = (t ? t->linguaVideo : linguaCorrente) == 0 ? QLatin1Char(',') : QLatin1Char('.');
    return QString::number(decimalOfSingle(metri), 'f', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), sign);
}

QString textOf(const clsGRAVIK* cad, const QString& code)
{
    clsTraduzioni* t = languageOf(cad);
    return t ? t->GetMessage(code) : code;
}

// The text of a message about `count` things, in the number the count asks for.
QString textOf(const clsGRAVIK* cad, const QString& code, qint64 count)
{
    clsTraduzioni* t = languageOf(cad);
    return t ? t->GetMessage(code, count) : code;
}

// One line of a network's findings.
QString findingLine(const QString& text)
{
    return text + QStringLiteral(" :") + kCrLf;
}

// Null reads as 0, as the program reads every numeric column.
double numberOf(const dao::Recordset& rs, const char* column)
{
    const QVariant value = rs.Value(QString::fromLatin1(column));
    return value.isNull() ? 0.0 : value.toDouble();
}

bool lastSwitchOn(const QString& bit)
{
    return bit.endsWith(QLatin1Char('1'));
}

} // namespace

bool clsLayer::caricaLimitiReti()
{
    auto rs = db_->OpenRecordset(QStringLiteral("SELECT * FROM LinitiReti"));
    const bool found = !rs->EOF_();
    if (found) {
        rs->MoveFirst();
        auto single = [&](const char* c) { return static_cast<float>(numberOf(*rs, c)); };
        auto integer = [&](const char* c) { return static_cast<int16_t>(numberOf(*rs, c)); };
        limiti_.MaxLReteTL = single("MaxLReteTL");
        limiti_.MaxLReteCB = single("MaxLReteCB");
        limiti_.MaxLReteRS485 = single("MaxLReteRS485");
        limiti_.MaxSlaveCB_CA = integer("MaxSlaveCB_CA");
        limiti_.MaxSlaveCB_CH = integer("MaxSlaveCB_CH");
        limiti_.MaxMasterCB_CA = integer("MaxMasterCB_CA");
        limiti_.MaxMasterCB_CH = integer("MaxMasterCB_CH");
        limiti_.MaxUICB_CA = integer("MaxUICB_CA");
        limiti_.MaxUICB_CH = integer("MaxUICB_CH");
        limiti_.MaxUICB_PC_MB = integer("MaxUICB_PC_MB");
        limiti_.MaxUICB_PC_Mc = integer("MaxUICB_PC_Mc");
        limiti_.MaxUICB_mA = integer("MaxUICB_mA");
    }
    rs->Close();
    return found;
}

void clsLayer::addMasterControl(const QString& key)
{
    auto record = std::make_unique<clsMasterControl>();
    record->IDGrafico = key;
    vMasterControl_.push_back(std::move(record));
}

void clsLayer::clearMasterControl()
{
    vMasterControl_.clear();
}

clsMasterControl* clsLayer::masterControl(const QString& key) const
{
    for (const auto& record : vMasterControl_)
        if (record->IDGrafico == key)
            return record.get();
    return nullptr;
}

void clsLayer::ControlloReti()
{
    repReti.clear();
    if (!caricaLimitiReti()) {
        // A configuration fault, not a fault of the networks: say so instead of failing them all.
        // The check also runs headless (plant creation, wiring, report), so it shows no box: the
        // report carries the text, and the message line of the hosting window shows it.
        repReti = NetworkCheckTexts::noLimits(languageOf(CAD));
        ControlloWizard = false;
        if (CAD && CAD->Text)
            CAD->Text->setText(repReti);
        return;
    }

    for (const auto& network : vRetiTL_)
        checkTLan(*network);
    for (const auto& network : vRetiCB_)
        checkCBus(*network);

    auto report = [&](const clsReti& network) {
        repReti += textOf(CAD, QStringLiteral("Inf01")) + QLatin1Char(' ') + network.IDGrafico + kCrLf;
        repReti += textOf(CAD, QStringLiteral("Inf02")) + QLatin1Char(' ') + network.Tipo + kCrLf;
        repReti +=
            textOf(CAD, QStringLiteral("Inf03")) + QLatin1Char(' ') + longRete(network.LungRete, CAD) + kCrLf;
        repReti += network.ErrorMessage + kCrLf + kCrLf;
    };
    for (const auto& network : vRetiCB_)
        report(*network);
    for (const auto& network : vRetiTL_)
        report(*network);

    int unconnected = 0;
    for (const auto& unit : vUI_)
        if (unit->IDCanBus == kNone && unit->IDT_Lan == kNone)
            ++unconnected;
    if (unconnected > 0)
        repReti += textOf(CAD, QStringLiteral("Inf04"), unconnected) + QStringLiteral(" :") +
                   QString::number(unconnected) + textOf(CAD, QStringLiteral("Inf05"), unconnected);
}

void clsLayer::checkTLan(clsReti& network)
{
    network.ErrorMessage.clear();
    if (network.LungRete > limiti_.MaxLReteTL) {
        if (CAD && CAD->schema)
            CAD->ColoraOggetto(clsGRAVIK::oLayerT_Lan, network.IDGrafico, clsGRAVIK::oColSelected);
        network.ErrorMessage += findingLine(textOf(CAD, QStringLiteral("Err01")));
        ControlloWizard = false;
    }
    if (network.ErrorMessage.isEmpty())
        network.ErrorMessage = textOf(CAD, QStringLiteral("OK")) + kCrLf;

    // The last user interface of type 1 or 3 on the network tells whether it reads the room
    // temperature itself; an interface of type 2 never does.
    bool interfaceProbe = false;
    for (const auto& unit : vUI_) {
        if (unit->IDT_Lan != network.IDGrafico)
            continue;
        if (unit->Interface == 1 || unit->Interface == 3)
            interfaceProbe = lastSwitchOn(unit->Bit);
        else if (unit->Interface == 2 && lastSwitchOn(unit->Bit))
            unit->Bit = unit->Bit.left(unit->Bit.size() - 1) + QLatin1Char('0');
    }
    for (const auto& unit : vUI_) {
        if (unit->IDT_Lan != network.IDGrafico || unit->Interface != -1)
            continue;
        unit->Bit = unit->Bit.left(5) + QLatin1Char('0');
        if (interfaceProbe)
            unit->NumeroSonde = unit->SV;
        else
            unit->NumeroSonde = unit->CTB != 0 ? static_cast<int16_t>(unit->SV + 1) : int16_t(1);
    }
}

void clsLayer::checkCBus(clsReti& network)
{
    network.ErrorMessage.clear();
    network.nMaster = 0;
    network.nSuperMaster = 0;
    clearMasterControl();
    int16_t type = -1;
    auto fault = [&](const QString& text) {
        network.ErrorMessage += findingLine(text);
        ControlloWizard = false;
    };
    QStringList structural; // faults of the master/slave relations, reported after the limits

    for (const auto& unit : vUI_) {
        if (unit->IDCanBus != network.IDGrafico)
            continue;
        if (unit->isMaster()) {
            ++network.nMaster;
            const QString key = QString::number(unit->MyAddress);
            if (!masterControl(key))
                addMasterControl(key);
            else
                structural.append(NetworkCheckTexts::duplicateMaster(languageOf(CAD), unit->MyAddress));
        }
        if (unit->isSupermaster()) {
            ++network.nSuperMaster;
            type = unit->SuperMaster;
        }
    }
    for (const auto& unit : vUI_) {
        if (unit->IDCanBus != network.IDGrafico || unit->MyFatherAddress < 0 ||
            unit->MyFatherAddress == unit->MyAddress)
            continue;
        if (clsMasterControl* master = masterControl(QString::number(unit->MyFatherAddress)))
            master->addNSlave();
        else
            structural.append(
                NetworkCheckTexts::missingMaster(languageOf(CAD), unit->MyAddress, unit->MyFatherAddress));
    }
    structural.removeDuplicates();

    std::optional<float> lengthLimit;
    if (type >= -1 && type <= 1)
        lengthLimit = limiti_.MaxLReteCB;
    else if (type == 2 || type == 3)
        lengthLimit = limiti_.MaxLReteRS485;
    if (lengthLimit && network.LungRete > *lengthLimit) {
        if (CAD && CAD->schema)
            CAD->ColoraOggetto(clsGRAVIK::oLayerC_Bas, network.IDGrafico, clsGRAVIK::oColSelected);
        fault(textOf(CAD, QStringLiteral("Err01")));
    }

    auto slaveCheck = [&](int16_t limit) {
        for (const auto& master : vMasterControl_)
            if (master->nSlave > limit)
                fault(textOf(CAD, QStringLiteral("Err02")));
    };
    const QString err04 = textOf(CAD, QStringLiteral("Err04"));
    const QString err05 = textOf(CAD, QStringLiteral("Err05"));
    switch (type) {
    case -1:
        slaveCheck(static_cast<int16_t>(limiti_.MaxSlaveCB_CA + 1));
        if (network.NTerminali > limiti_.MaxUICB_CA)
            fault(err04);
        if (network.nMaster > limiti_.MaxMasterCB_CA)
            fault(err05);
        break;
    case 0:
        slaveCheck(limiti_.MaxSlaveCB_CH);
        if (network.NTerminali > limiti_.MaxUICB_CH + 1)
            fault(err04);
        if (network.nMaster > limiti_.MaxMasterCB_CH)
            fault(err05);
        break;
    case 1:
        slaveCheck(limiti_.MaxSlaveCB_CA);
        if (network.NTerminali > limiti_.MaxUICB_CA + 1)
            fault(err04);
        if (network.nMaster > limiti_.MaxMasterCB_CA)
            fault(err05);
        break;
    case 2:
        if (network.NTerminali <= limiti_.MaxUICB_PC_MB) {
            network.Protocollo = QStringLiteral("Mod-Bus");
            network.ErrorMessage += findingLine(textOf(CAD, QStringLiteral("info1")));
        } else if (network.NTerminali > limiti_.MaxUICB_PC_Mc) {
            fault(err04);
        } else {
            network.Protocollo = QStringLiteral("Pravel");
            network.ErrorMessage += findingLine(textOf(CAD, QStringLiteral("info2")));
        }
        break;
    case 3:
        if (network.NTerminali > limiti_.MaxUICB_mA + 1)
            fault(err04);
        break;
    default:
        break;
    }
    for (const QString& text : structural)
        fault(text);

    if (network.ErrorMessage.isEmpty())
        network.ErrorMessage = textOf(CAD, QStringLiteral("OK")) + kCrLf;
}

#include "output/bom/clsPrint_Tesmo.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "dao/dao.h"

namespace
{

// The report databases are opened with the project database's password.
QString connect()
{
    return ";pwd=" + AppSettings::ProjectsPassword();
}

// A kind code of a totals row as a whole number: Null reads as 0 (as the field's text
// default); anything else that is not a whole number is an error naming the query field.
int16_t wholeNumber(const dao::Recordset& row, const QString& field, const QString& query)
{
    const QVariant value = row.Value(field);
    if (value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || number != double(int16_t(number)))
        throw dao::Error(
            QStringLiteral("%1.%2: \"%3\" is not a whole number").arg(query, field, value.toString()));
    return int16_t(number);
}

// A numeric field; Null reads as 0.
double number(const dao::Recordset& row, const QString& field)
{
    return row.Value(field).toDouble();
}

} // namespace

QStringList SplitCodici(const QString& codes)
{
    if (codes == QLatin1String("-"))
        return {};
    return codes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void clsPrint_Tesmo::OpenDb()
{
    listino_ = dao::OpenDatabase(AppPath(path, QStringLiteral("Archivi\\Listino.mdb")), connect(),
                                 dao::Access::ReadOnly);
    offerte_ = dao::OpenDatabase(AppPath(path, QStringLiteral("Archivi\\Offerte.mdb")), connect());
    progetti_ = dao::OpenDatabase(AppPath(path, QStringLiteral("Progetti\\Progetti.mdb")), connect());
}

void clsPrint_Tesmo::CloseDb()
{
    offerte_.reset();
    progetti_.reset();
    listino_.reset();
}

QString clsPrint_Tesmo::codiciProdotto(int16_t ID, const QString& table)
{
    // `table` is one of the program's own code-table names, never a user's text.
    auto rows = listino_->OpenRecordset(
        QStringLiteral("SELECT Codice FROM %1 WHERE (ID = ?) ORDER BY Riga").arg(table), {ID});
    if (rows->EOF_())
        return QStringLiteral("-");
    QString codes;
    for (; !rows->EOF_(); rows->MoveNext())
        codes += utilities_.getField(*rows, QStringLiteral("Codice")) + QLatin1Char(';');
    rows->Close();
    return codes;
}

QVariant clsPrint_Tesmo::prezzoListino(const QString& code)
{
    auto rows = listino_->OpenRecordset(
        QStringLiteral("SELECT Prezzo FROM Listino WHERE (CodiceProdotto = ?)"), {code});
    const QVariant price =
        rows->EOF_() ? QVariant(0.0) : QVariant(rows->Value(QStringLiteral("Prezzo")).toDouble());
    rows->Close();
    return price;
}

QString clsPrint_Tesmo::descrizione(const QString& code)
{
    QString standard, reduced;
    Traduzioni->getDescrizioneAccessorio(code, standard, reduced);
    return standard;
}

std::unique_ptr<dao::Recordset> clsPrint_Tesmo::apriTotali(const QString& query)
{
    // The query names are the program's own; the codes travel as bound values.
    return progetti_->OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE (Codprogetto = ?) AND (CodLayer = ?)").arg(query),
        {codProgetto, codLayer});
}

void clsPrint_Tesmo::aggiungiCodici(dao::Recordset& list, const QString& codes, const QVariant& queryPrice,
                                    const QString& description, const QVariant& quantity)
{
    for (const QString& code : SplitCodici(codes)) {
        list.AddNew();
        list.SetValue(QStringLiteral("CodProdotto"), code);
        list.SetValue(QStringLiteral("Prezzo"),
                      queryPrice.isValid() && queryPrice.toFloat() != 0 ? queryPrice : prezzoListino(code));
        list.SetValue(QStringLiteral("Descr"), description.isEmpty() ? descrizione(code) : description);
        list.SetValue(QStringLiteral("Qta"), quantity.isNull() ? QVariant(0) : quantity);
        list.Update();
    }
}

void clsPrint_Tesmo::scriviList()
{
    offerte_->Execute(QStringLiteral("DELETE FROM List"));
    auto list = offerte_->OpenTable(QStringLiteral("List"));

    // Controllers: a super master's own price and description (from its catalogue) win over
    // the price list's for the controller itself, the first code of its kind; the further
    // codes of the kind (its kits) are other products, at their list price and description.
    auto rows = apriTotali(QStringLiteral("qrControllore"));
    for (; !rows->EOF_(); rows->MoveNext()) {
        const int16_t kind =
            wholeNumber(*rows, QStringLiteral("SuperMaster"), QStringLiteral("qrControllore"));
        // The unit keeps its price as a single: billed as the decimal price it names (the price
        // typed), not as the single's binary value, which the list's Currency would keep.
        const QVariant price(decimalOfSingle(float(number(*rows, QStringLiteral("Prezzo")))));
        const QVariant quantity = rows->Value(QStringLiteral("ConteggioDiIDComponente"));
        const QStringList codes = SplitCodici(codiciProdotto(kind, QStringLiteral("Controllori")));
        if (codes.isEmpty())
            continue;
        aggiungiCodici(*list, codes.front() + QLatin1Char(';'), price,
                       utilities_.getField(*rows, QStringLiteral("MaxDiC1")), quantity);
        aggiungiCodici(*list, codes.mid(1).join(QLatin1Char(';')), {}, {}, quantity);
    }

    struct Kind {
        const char* query;
        const char* key;
        const char* table;
    };
    for (const Kind& k :
         {Kind{"qrComunicazione", "SerialCard", "Comunicazione"},
          Kind{"qrInterface", "Interface", "InterfacceUtente"}, Kind{"qrSchedeValvole", "SV", "Opzioni"}}) {
        rows = apriTotali(QLatin1String(k.query));
        for (; !rows->EOF_(); rows->MoveNext()) {
            const int16_t kind = wholeNumber(*rows, QLatin1String(k.key), QLatin1String(k.query));
            aggiungiCodici(*list, codiciProdotto(kind, QLatin1String(k.table)), {}, {},
                           rows->Value(QStringLiteral("SommaDiQta")));
        }
    }

    // Probes: the codes of row 1, only when the layer has any.
    rows = apriTotali(QStringLiteral("qrCTB"));
    for (; !rows->EOF_(); rows->MoveNext()) {
        if (number(*rows, QStringLiteral("SommaDiNumeroSonde")) > 0)
            aggiungiCodici(*list, codiciProdotto(1, QStringLiteral("Sensori")), {}, {},
                           rows->Value(QStringLiteral("SommaDiNumeroSonde")));
    }
    rows->Close();
    list->Close();
}

void clsPrint_Tesmo::scriviCavi()
{
    offerte_->Execute(QStringLiteral("DELETE FROM Cavi"));
    auto cables = offerte_->OpenTable(QStringLiteral("Cavi"));
    for (const char* query : {"qrCaviCB", "qrCaviTL"}) {
        auto rows = apriTotali(QLatin1String(query));
        for (; !rows->EOF_(); rows->MoveNext()) {
            const float length = float(number(*rows, QStringLiteral("SommaDiLungRete"))) +
                                 float(number(*rows, QStringLiteral("SommaDiLungRete1")));
            cables->AddNew();
            cables->SetValue(QStringLiteral("CodProdotto"),
                             utilities_.getField(*rows, QStringLiteral("KindOfCable")));
            cables->SetValue(QStringLiteral("L"), length);
            cables->Update();
        }
        rows->Close();
    }
    cables->Close();
}

void clsPrint_Tesmo::scriviLingua()
{
    offerte_->Execute(QStringLiteral("DELETE FROM Lingua"));
    auto language = offerte_->OpenTable(QStringLiteral("Lingua"));
    language->AddNew();
    language->SetValue(QStringLiteral("Lingua"), Traduzioni->linguaVideo);
    language->Update();
    language->Close();
}

void clsPrint_Tesmo::CreaStampa()
{
    dao::Transaction transaction(*offerte_);
    scriviList();
    scriviCavi();
    scriviLingua();
    transaction.Commit();
}

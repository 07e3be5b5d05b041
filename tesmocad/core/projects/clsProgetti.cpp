/*
 * Reads and writes the Progetti table of the project database that the constructor opens and db_
 * holds for the instance's life. loadProgetti fills listaProgetti from a table scan or a caller's
 * SELECT, and getValoriCampo gathers one column's distinct values into valoriCampo_ for
 * valoreCampo. esisteProgetto, addProgetto and loadDatiProgetto each seek a code on the PrimaryKey
 * index of a freshly opened table recordset. Dates are "dd/mm/yyyy" text in clsDatiProgetto and
 * date values in the table; the helpers in the anonymous namespace convert between the two.
 */
#include "core/projects/clsProgetti.h"

#include "core/AppPaths.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"

#include <stdexcept>

namespace
{

// getValoriCampo stops at 99, so it never fills valoriCampo_[99].
constexpr int kMaxValoriCampo = 99;

const QString kTabella = QStringLiteral("Progetti");

// A stored date that is not a date reads as none: the project is still listed and opened,
// and its row is left as it is until the user saves a date of his own.
QString dataDelRecord(const dao::Recordset& rs)
{
    QVariant value;
    try {
        // Read apart from the rest, so any dao::Error from the Data column yields an empty date
        // instead of ending the listing.
        value = rs.Value(QStringLiteral("Data"));
    } catch (const dao::Error&) {
        return QString();
    }
    // The time part is dropped: a stored 5 January 2024 at any hour shows as "05/01/2024".
    return value.isNull() ? QString() : FormatoData::Testo(value.toDateTime().date());
}

// A text column of the row through getField, except that a column the table lacks (an old or
// damaged archive) reads as no text: a customer or a designer is never the number 0.
QString testo(const clsUtilities& utilities, const dao::Recordset& rs, const QString& name)
{
    // A FieldIndex below 0 means the recordset has no such column.
    return rs.FieldIndex(name) < 0 ? QString() : utilities.getField(rs, name);
}

// The project date as stored: Null for an empty text, the date otherwise.
QVariant dataDaScrivere(const clsDatiProgetto& record)
{
    // A text of blanks alone counts as no date and is stored as Null.
    if (record.Data.trimmed().isEmpty())
        return QVariant();
    const QDate date = FormatoData::Leggi(record.Data);
    // "31/02/2024" fails Leggi and throws here, before addProgetto opens the table, so no row is
    // half edited.
    if (!date.isValid())
        throw dao::Error(
            QStringLiteral("Project %1: \"%2\" is not a date (dd/mm/yyyy)").arg(record.Code, record.Data));
    // Stored at midnight, the time that dataDelRecord drops again.
    return QDateTime(date, QTime(0, 0));
}

} // namespace

// Uses percorsoApp as it stands when the object is built.
clsProgetti::clsProgetti() : clsProgetti(percorsoApp) {}

clsProgetti::clsProgetti(const QString& applicationFolder)
    : db_(dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("Progetti\\Progetti.mdb"))))
{
}

clsProgetti::~clsProgetti() = default;

const clsDatiProgetto* clsProgetti::progettoInLista(const QString& chiave) const
{
    // Entries with an empty key, the ones addProgetto appended, are skipped; the first match in
    // list order is returned.
    for (const Voce& voce : listaProgetti)
        if (!voce.chiave.isEmpty() && voce.chiave.compare(chiave, Qt::CaseInsensitive) == 0)
            return &voce.dati;
    return nullptr;
}

bool clsProgetti::loadProgetti(const QString& sql, const QVariantList& params)
{
    std::unique_ptr<dao::Recordset> rs;
    // An empty statement scans the whole table along PrimaryKey, and params are then not used.
    if (sql.isEmpty()) {
        rs = db_->OpenTable(kTabella);
        rs->SetIndex(QStringLiteral("PrimaryKey"));
    } else {
        rs = db_->OpenRecordset(sql, params);
    }
    // Cleared only after the recordset opened, so a failing open throws with the old list still in
    // place.
    listaProgetti.clear();
    bool letto = false;
    // The count guards MoveFirst on an empty result; no row leaves letto false and the list empty.
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            clsDatiProgetto record;
            record.Code = utilities_.getField(*rs, QStringLiteral("codProgetto"));
            record.customer = testo(utilities_, *rs, QStringLiteral("Cliente"));
            record.salesRep = testo(utilities_, *rs, QStringLiteral("Progettista"));
            record.Data = dataDelRecord(*rs);
            listaProgetti.push_back({record.Code, record});
            letto = true;
        }
    }
    rs->Close();
    return letto;
}

void clsProgetti::getValoriCampo(const QString& field)
{
    nValoriCampo = 0;
    if (field.isEmpty())
        return;
    // The column name goes into the statement, so it must be one of the table's columns,
    // written as the table writes it.
    QString colonna;
    // The SQL takes the table's own spelling of the name: "cliente" becomes "Cliente".
    for (const dao::FieldInfo& info : db_->Fields(kTabella))
        if (info.name.compare(field, Qt::CaseInsensitive) == 0)
            colonna = info.name;
    if (colonna.isEmpty())
        throw dao::Error(QStringLiteral("Progetti has no column \"%1\"").arg(field));

    auto rs =
        db_->OpenRecordset(QStringLiteral("SELECT %1 FROM Progetti GROUP BY %1 ORDER BY %1").arg(colonna));
    if (rs->RecordCount() > 0) {
        // Stops at 99 even when more values exist; entries past nValoriCampo keep whatever an
        // earlier call put there.
        for (rs->MoveFirst(); !rs->EOF_() && nValoriCampo < kMaxValoriCampo; rs->MoveNext()) {
            valoriCampo_[nValoriCampo] = utilities_.getField(*rs, colonna);
            ++nValoriCampo;
        }
    }
    rs->Close();
}

QString clsProgetti::valoreCampo(int16_t n) const
{
    // n counts from 1: n = 1 reads valoriCampo_[0], n = 100 reads valoriCampo_[99].
    if (n < 1 || n > static_cast<int>(valoriCampo_.size()))
        throw std::out_of_range("valoreCampo: n must be from 1 to 100");
    return valoriCampo_[n - 1];
}

bool clsProgetti::esisteProgetto(const QString& code)
{
    auto rs = db_->OpenTable(kTabella);
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), {code});
    const bool trovato = !rs->NoMatch();
    rs->Close();
    return trovato;
}

void clsProgetti::addProgetto(const clsDatiProgetto& record, Colonne colonne)
{
    const QVariant data = dataDaScrivere(record); // before anything is begun

    auto rs = db_->OpenTable(kTabella);
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), {record.Code});
    // NoMatch after the seek chooses AddNew, which alone writes the code, or Edit of the row
    // found.
    const bool nuovo = rs->NoMatch();
    if (nuovo) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("codProgetto"), record.Code);
    } else {
        rs->Edit();
    }
    rs->SetValue(QStringLiteral("Denominazione"), record.Denominazione);
    rs->SetValue(QStringLiteral("Nazione"), record.Nazione);
    rs->SetValue(QStringLiteral("Localita"), record.Localita);
    rs->SetValue(QStringLiteral("Cliente"), record.customer);
    rs->SetValue(QStringLiteral("Data"), data);
    rs->SetValue(QStringLiteral("Progettista"), record.salesRep);
    // A new row gets the design values whatever colonne says; with Colonne::Maschera an existing
    // row keeps its stored ones.
    if (nuovo || colonne == Colonne::Tutte) {
        rs->SetValue(QStringLiteral("TiEstiva"), record.TiEstiva);
        rs->SetValue(QStringLiteral("URiEstiva"), record.URiEstiva);
        rs->SetValue(QStringLiteral("codDestinazione"), record.codDestinazione);
        rs->SetValue(QStringLiteral("TaImm"), record.TaImmCTA);
        rs->SetValue(QStringLiteral("URImm"), record.URImmCTA);
        rs->SetValue(QStringLiteral("TeEstiva"), record.TeEstiva);
        rs->SetValue(QStringLiteral("TeInvernale"), record.TeInvernale);
        rs->SetValue(QStringLiteral("UReInvernale"), record.UReInvernale);
        rs->SetValue(QStringLiteral("UReEstiva"), record.UReEstiva);
        rs->SetValue(QStringLiteral("Tipologia"), record.Tipologia);
    }
    rs->Update();
    rs->Close();
    // Listed only once the row is written.
    if (nuovo)
        listaProgetti.push_back({QString(), record});
}

void clsProgetti::loadDatiProgetto(const QString& code, clsDatiProgetto& record)
{
    auto rs = db_->OpenTable(kTabella);
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), {code});
    // Only Code and the six text and date fields are read; the design values of record stay as
    // they were.
    if (!rs->NoMatch()) {
        record.Code = code;
        record.Denominazione = testo(utilities_, *rs, QStringLiteral("Denominazione"));
        record.Nazione = testo(utilities_, *rs, QStringLiteral("Nazione"));
        record.Localita = testo(utilities_, *rs, QStringLiteral("Localita"));
        record.customer = testo(utilities_, *rs, QStringLiteral("Cliente"));
        record.Data = dataDelRecord(*rs);
        record.salesRep = testo(utilities_, *rs, QStringLiteral("Progettista"));
    }
    rs->Close();
}

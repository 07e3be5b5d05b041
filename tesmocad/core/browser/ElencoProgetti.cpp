/*
 * Keeps the browser's project list: a project register that holds the rows, the database that
 * gives the distinct values of a field, and a vector of entries that maps each grid row to a
 * position in the register's list. filtra stores the filter and calls ricarica, which reloads the
 * register through a query with a bound parameter and rebuilds the entries in the order read.
 * ordina rebuilds the keys for one column and sorts the entries. progetto, rigaDi and aggiorna
 * read or patch rows through that mapping.
 */
#include "core/browser/ElencoProgetti.h"

#include "core/AppPaths.h"
#include "core/projects/clsProgetti.h"
#include "dao/dao.h"

#include <QDate>

#include <limits>
#include <stdexcept>

namespace
{

// Days since 30 December 1899, as dates were counted when the projects were first dated.
double giorno(const QString& testo)
{
    const QDate data = FormatoData::Leggi(testo);
    // A project without a date comes before every dated one.
    if (!data.isValid())
        return -std::numeric_limits<double>::infinity();
    // The count is signed: 1 January 1900 gives 2 and 29 December 1899 gives -1, so later dates
    // compare greater.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(data));
}

} // namespace

// Texts compare by UTF-16 code units, so "B" (66) sorts before "a" (97).
bool ElencoProgetti::Chiave::operator<(const Chiave& altra) const
{
    if (numero != altra.numero)
        return numero; // numbers before texts
    if (numero)
        return n < altra.n;
    return t.compare(altra.t, Qt::CaseSensitive) < 0;
}

ElencoProgetti::ElencoProgetti(const QString& cartellaApp)
    : db_(dao::OpenDatabase(AppPath(cartellaApp, QStringLiteral("Progetti\\Progetti.mdb")))),
      registro_(std::make_unique<clsProgetti>(cartellaApp))
{
}

ElencoProgetti::~ElencoProgetti() = default;

void ElencoProgetti::filtra(Campo campo, const QString& valore)
{
    campo_ = campo;
    valore_ = valore;
    ricarica();
}

void ElencoProgetti::ricarica()
{
    switch (campo_) {
    case Codice:
        registro_->loadProgetti(
            QStringLiteral("SELECT * FROM Progetti WHERE codProgetto = ? ORDER BY codProgetto"), {valore_});
        break;
    case Cliente:
        registro_->loadProgetti(
            QStringLiteral(
                "SELECT * FROM Progetti WHERE Cliente = ? ORDER BY codProgetto, Progettista, Data"),
            {valore_});
        break;
    case Progettista:
        registro_->loadProgetti(
            QStringLiteral(
                "SELECT * FROM Progetti WHERE Progettista = ? ORDER BY codProgetto, Cliente, Data"),
            {valore_});
        break;
    case Data:
        // The day, whatever time of day a date was stored with.
        registro_->loadProgetti(QStringLiteral("SELECT * FROM Progetti WHERE date(Data) = date(?) "
                                               "ORDER BY codProgetto, Cliente, Progettista"),
                                {FormatoData::Leggi(valore_).toString(Qt::ISODate)});
        break;
    case Nessuno:
        registro_->loadProgetti();
        break;
    }
    // The code keys are built with each position equal to its index, and no sort is run, so the
    // rows show the projects in the order the query returned them.
    chiaviOrdinamento(ColCodice);
}

QStringList ElencoProgetti::valori(Campo campo)
{
    QStringList elenco;
    // Dates are grouped by day in the database, and at most 99 of them are listed.
    if (campo == Data) {
        auto rs = db_->OpenRecordset(QStringLiteral("SELECT date(Data) FROM Progetti WHERE Data IS NOT NULL "
                                                    "GROUP BY date(Data) ORDER BY date(Data)"));
        for (; !rs->EOF_() && elenco.size() < 99; rs->MoveNext())
            elenco.append(FormatoData::Testo(QDate::fromString(rs->Value(0).toString(), Qt::ISODate)));
        return elenco;
    }
    // Indexed by the Campo value, so Codice, Cliente and Progettista each name their column. The
    // register's values run from 1 to nValoriCampo.
    static const char* const colonne[] = {"", "codProgetto", "Cliente", "Progettista"};
    registro_->getValoriCampo(QString::fromLatin1(colonne[campo]));
    for (int16_t i = 1; i <= registro_->nValoriCampo; ++i)
        elenco.append(registro_->valoreCampo(i));
    return elenco;
}

void ElencoProgetti::chiaviOrdinamento(Colonna colonna)
{
    const int n = static_cast<int>(registro_->listaProgetti.size());
    if (colonna == RiordinaChiavi) {
        // The keys of the last build stay; the positions start again from the list order.
        for (int i = 0; i < n && i < nRighe(); ++i)
            ordine_[static_cast<size_t>(i)].posizione = i;
        return;
    }
    // Each real column rebuilds one entry per listed project, with position i at index i. The key
    // is a text, except for dates, which get a numeric day.
    ordine_.assign(static_cast<size_t>(n), Voce{});
    for (int i = 0; i < n; ++i) {
        const clsDatiProgetto& p = registro_->listaProgetti[static_cast<size_t>(i)].dati;
        Voce& voce = ordine_[static_cast<size_t>(i)];
        voce.posizione = i;
        switch (colonna) {
        case ColCodice:
            voce.chiave.t = p.Code;
            break;
        case ColCliente:
            voce.chiave.t = p.customer;
            break;
        case ColProgettista:
            voce.chiave.t = p.salesRep;
            break;
        case ColData:
            voce.chiave.numero = true;
            voce.chiave.n = giorno(p.Data);
            break;
        case RiordinaChiavi:
            break;
        }
    }
}

void ElencoProgetti::ordina(Colonna colonna)
{
    chiaviOrdinamento(colonna);
    const size_t n = ordine_.size();
    // Each pass leaves the smallest remaining key at i. With the keys C, A, B, the pass for i=0
    // swaps C and A to give A, C, B, and the pass for i=1 swaps C and B to give A, B, C.
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (ordine_[j].chiave < ordine_[i].chiave)
                std::swap(ordine_[i], ordine_[j]);
}

const clsDatiProgetto& ElencoProgetti::progetto(int r) const
{
    // r counts from 1, and entry r-1 holds the register position.
    if (r < 1 || r > nRighe())
        throw std::out_of_range("no project row");
    return registro_->listaProgetti[static_cast<size_t>(ordine_[static_cast<size_t>(r - 1)].posizione)].dati;
}

int ElencoProgetti::rigaDi(const QString& codice) const
{
    // Scans the rows in the order shown and returns the first match.
    for (int r = 1; r <= nRighe(); ++r)
        if (progetto(r).Code.compare(codice, Qt::CaseInsensitive) == 0)
            return r;
    return 0;
}

void ElencoProgetti::aggiorna(const QString& codice, const QString& cliente, const QString& progettista,
                              const QString& data)
{
    // Each register entry with that code (letter case ignored) takes the new values and the given
    // spelling of the code. The sort keys are not rebuilt, so the row keeps its place until the
    // next sort or load.
    for (auto& voce : registro_->listaProgetti)
        if (voce.dati.Code.compare(codice, Qt::CaseInsensitive) == 0) {
            voce.dati.Code = codice;
            voce.dati.customer = cliente;
            voce.dati.salesRep = progettista;
            voce.dati.Data = data;
        }
}

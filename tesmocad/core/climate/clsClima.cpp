/*
 * Opens the climate database read-only and reads every country once, at construction. setNazione
 * then fills vLocalita with one country's localities, each given the shared database handle, and
 * setLocalita loads one locality's climate rows. The design-value getters find a locality by name,
 * letter case ignored, and take its 13th or 14th climate row by position. They therefore work only
 * after setNazione and setLocalita have run for that locality; otherwise they throw ClimaError.
 */
#include "core/climate/clsClima.h"

#include "core/AppPaths.h"
#include "core/climate/LetturaCampi.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"

#include <utility>

namespace
{

// These are 1-based positions in datiClima, not Mese values: rigaDiProgetto reads index position -
// 1, so 13 gives index 12.
constexpr int kRigaEstiva = 13;
constexpr int kRigaInvernale = 14;

} // namespace

clsClima::clsClima() : clsClima(percorsoApp) {}

clsClima::clsClima(const QString& applicationFolder)
    : db_(dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("Localita\\DatiClimatici.mdb")), {},
                            dao::Access::ReadOnly))
{
    caricaNazioni();
}

clsClima::~clsClima() = default;

void clsClima::caricaNazioni()
{
    auto rs = db_->OpenTable(QStringLiteral("Country"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            clsNazioni nazione;
            nazione.Nazione = campi::Testo(*rs, "Paese");
            nazione.MeseInizioOraLegale = campi::Intero16(*rs, "MeseInizioOraLegale");
            nazione.MeseFineOraLegale = campi::Intero16(*rs, "MeseFineOraLegale");
            nazione.EUCO2 = campi::Singolo(*rs, "EUCO2");
            vNazioni.push_back(nazione);
        }
    }
    rs->Close();
}

void clsClima::setNazione(const QString& nazione)
{
    // Clearing also drops every climate row loaded by setLocalita. After a new setNazione the
    // design getters throw until setLocalita runs again, and pointers returned by localita() no
    // longer point into the list.
    vLocalita.clear();
    // The country is a bound value, so a name with an apostrophe just matches nothing.
    auto rs = db_->OpenRecordset(
        QStringLiteral("SELECT * FROM Localita WHERE (Nazione = ?) ORDER BY Localita"), {nazione});
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            clsLocalita localita;
            localita.ID = campi::Intero32(*rs, "ID");
            localita.Sigla = campi::Testo(*rs, "Sigla");
            localita.Nazione = campi::Testo(*rs, "Nazione");
            localita.Localita = campi::Testo(*rs, "Localita");
            localita.Altitudine = campi::Intero16(*rs, "Altitudine");
            localita.Latitudine = campi::Testo(*rs, "Latitudine");
            localita.Longitudine = campi::Testo(*rs, "Longitudine");
            localita.dbClima = db_;
            vLocalita.push_back(std::move(localita));
        }
    }
    rs->Close();
}

const clsLocalita* clsClima::localita(const QString& nome) const
{
    // Linear search; if two localities share a name ignoring case, the first in name order wins.
    for (const clsLocalita& l : vLocalita)
        if (l.Localita.compare(nome, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

clsLocalita* clsClima::localita(const QString& nome)
{
    return const_cast<clsLocalita*>(std::as_const(*this).localita(nome));
}

void clsClima::setLocalita(const QString& nome)
{
    clsLocalita* trovata = localita(nome);
    if (!trovata)
        throw ClimaError(
            QStringLiteral("The locality \"%1\" is not a locality of the current country").arg(nome));
    // Rows load before curLocalita changes, so a load that throws leaves the previous current
    // locality in place.
    trovata->setDatiClimatici();
    curLocalita = nome;
}

const clsDatiClimatici& clsClima::rigaDiProgetto(const QString& nome, int posizione) const
{
    const clsLocalita* l = localita(nome);
    if (!l)
        throw ClimaError(
            QStringLiteral("The locality \"%1\" is not a locality of the current country").arg(nome));
    // Fewer rows than the position needs is an error. With 13 rows, position 14 gives 13 < 14 and
    // throws. A locality never loaded has 0 rows and throws for both positions.
    if (static_cast<int>(l->datiClima.size()) < posizione)
        throw ClimaError(
            QStringLiteral("The locality \"%1\" has %2 climate rows loaded; its design values are "
                           "in row %3")
                .arg(nome)
                .arg(l->datiClima.size())
                .arg(posizione));
    return l->datiClima[posizione - 1];
}

float clsClima::TBSOutEst(const QString& nome) const
{
    return rigaDiProgetto(nome, kRigaEstiva).Tmax;
}

float clsClima::UROutEst(const QString& nome) const
{
    return rigaDiProgetto(nome, kRigaEstiva).UMax;
}

float clsClima::TBSOutInv(const QString& nome) const
{
    return rigaDiProgetto(nome, kRigaInvernale).TMin;
}

float clsClima::UROutInv(const QString& nome) const
{
    return rigaDiProgetto(nome, kRigaInvernale).UMax;
}

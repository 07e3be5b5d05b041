// The project register: lists the projects of the project database
// "Progetti\Progetti.mdb", lists the distinct values of one project column for the
// browser's filters, tells whether a code exists, writes a project record and reads one
// back. Each instance keeps its own reference to the project database.
//
// Codes and filter values reach SQL only as bound parameters: a code is a code, whatever
// characters it holds.
#pragma once

#include "core/clsUtilities.h"
#include "core/projects/clsDatiProgetto.h"

#include <QString>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace dao
{
class Database;
}

// The longest project code the program's windows take and edit.
constexpr int kLunghezzaCodiceProgetto = 10;
// The size of the project's name, customer and designer columns.
constexpr int kLunghezzaTestoProgetto = 100;

class clsProgetti
{
  public:
    // Opens the project database below the application folder `percorsoApp`.
    clsProgetti();
    // Opens the project database below `applicationFolder` (ending in a separator).
    explicit clsProgetti(const QString& applicationFolder);
    ~clsProgetti();
    clsProgetti(const clsProgetti&) = delete;
    clsProgetti& operator=(const clsProgetti&) = delete;

    // A project of the list with the key it was listed under: its code when loadProgetti
    // listed it, empty when addProgetto appended it.
    struct Voce {
        QString chiave;
        clsDatiProgetto dati;
    };

    const QString Name = QStringLiteral("clsProgetti");
    // Number of values found by the last getValoriCampo, 0 to 99.
    int16_t nValoriCampo = 0;
    // The projects of the last loadProgetti, plus the records addProgetto appended since.
    std::vector<Voce> listaProgetti;

    // The listed project of that key (letter case ignored); nullptr when none.
    const clsDatiProgetto* progettoInLista(const QString& chiave) const;

    // Fills listaProgetti with code, customer, designer and date of each project: every
    // project in code order when `sql` is empty, otherwise the rows of that SELECT on
    // Progetti, whose `?` placeholders take `params` in order. True when a row was read.
    bool loadProgetti(const QString& sql = {}, const QVariantList& params = {});

    // The distinct values of one column of Progetti, ascending, at most 99: they are then
    // valoreCampo(1) to valoreCampo(nValoriCampo). An empty name finds nothing; a name
    // that is not a column of Progetti is a dao::Error.
    void getValoriCampo(const QString& field);
    // The n-th value found by getValoriCampo; n from 1 to 100 (std::out_of_range outside).
    QString valoreCampo(int16_t n) const;

    bool esisteProgetto(const QString& code);

    // Which columns addProgetto writes into a row that already exists. A new row always
    // gets every column from the record.
    enum class Colonne {
        Tutte,   // every column of the record
        Maschera // only what the project dialog shows: name, country, locality, customer,
                 // date and designer; the design values and the use category stay
    };
    // Adds the project row of record.Code, or edits it when it exists. A new code also
    // appends the record to listaProgetti. The record's Data must be empty (no date) or a
    // "dd/mm/yyyy" date: anything else is a dao::Error and nothing is written.
    void addProgetto(const clsDatiProgetto& record, Colonne colonne = Colonne::Tutte);

    // Fills Code, Denominazione, Nazione, Localita, customer, Data and salesRep of
    // `record` from the row of `code`; a code without a row leaves the record as it was.
    void loadDatiProgetto(const QString& code, clsDatiProgetto& record);

  private:
    std::shared_ptr<dao::Database> db_;
    clsUtilities utilities_;
    std::array<QString, 100> valoriCampo_; // valoriCampo(1..100) at [0..99]
};

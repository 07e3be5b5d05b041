// The project record: what travels between the project register, the project dialog, the
// browser and the building. A plain record; texts start empty and numbers at 0.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

class clsDatiProgetto
{
  public:
    QString Code;     // codProgetto
    QString customer; // Cliente
    QString salesRep; // Progettista
    // The project date as the windows show it, "dd/mm/yyyy" (see FormatoData); empty when
    // the row has none.
    QString Data;
    QString Denominazione;
    QString Nazione;
    QString Localita;
    int32_t codDestinazione = 0;
    float TiEstiva = 0;
    float URiEstiva = 0;
    float TeEstiva = 0;
    float TeInvernale = 0;
    float UReInvernale = 0;
    int16_t Tipologia = 0;
    float UReEstiva = 0;
    float TaImmCTA = 0;
    int16_t URImmCTA = 0;
};

// Project dates are typed and shown as "dd/mm/yyyy" whatever the user's locale, so that
// day and month never swap; they are stored as dates.
namespace FormatoData
{

// "dd/mm/yyyy".
QString Testo(const QDate& date);
// Reads "dd/mm/yyyy" (one-digit day and month accepted, blanks around ignored); an
// invalid QDate when the text is not such a date (an empty text, "31/02/2024", "2024-01-05").
QDate Leggi(const QString& text);

} // namespace FormatoData

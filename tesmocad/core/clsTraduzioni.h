// The translation service: window texts, coded messages and product descriptions in the
// current interface language, all read from the texts database "Archivi\Testi.mdb".
// One global instance (`traduzioni`) lives for the whole run; the program never writes
// the texts.
#pragma once

#include "core/clsUtilities.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace dao
{
class Database;
class Recordset;
} // namespace dao
namespace forms
{
class Control;
class Form;
} // namespace forms

class clsTraduzioni
{
  public:
    clsTraduzioni();
    ~clsTraduzioni();
    clsTraduzioni(const clsTraduzioni&) = delete;
    clsTraduzioni& operator=(const clsTraduzioni&) = delete;

    // The application folder, set before OpenDb.
    QString path;
    // 0 Italian, 1 English.
    int16_t linguaVideo = 0;

    // The two descriptions of a product in the current language; false (and the code as
    // both descriptions) when the product has no row.
    bool getDescrizioneAccessorio(const QString& code, QString& standard, QString& reduced);
    // Name of month i (1 to 12); empty for i of 0 or less.
    QString Mese(int16_t i);
    // Replaces the design texts of a window with those of the current language; false
    // (after a beep, with the window untouched) when the window has no row.
    bool Traduzioni(forms::Form& window);
    // Fills a list or combo box with the fluid names of the current language.
    void loadFluidiArchiviati(forms::Control& list);
    // Opens the texts database and the two tables that stay open for the whole run.
    // A missing or unreadable database is a dao::Error naming the file.
    void OpenDb();
    // The text of a message code; "<code>: Error code not found" when it has none.
    QString GetMessage(const QString& code);
    // The text of a message that counts something, its words agreeing with the count: for a
    // count of one the singular form, kept under "<code>.1"; for every other count, and for a
    // message whose words do not change with the count (it has no such row), the code's own.
    QString GetMessage(const QString& code, qint64 count);
    // Shows a message code in a message box of the given style; the button pressed.
    int16_t SendMessage(const QString& code, int16_t style);
    // The same with what the message is about (a layer, a project) on a line of its own.
    int16_t SendMessage(const QString& code, int16_t style, const QString& subject);

    // The title heading every message box of the program.
    static QString ApplicationTitle();

  private:
    QString databasePath() const;

    clsUtilities utilities_;
    std::shared_ptr<dao::Database> db_;
    std::unique_ptr<dao::Recordset> testiVideo_;
    std::unique_ptr<dao::Recordset> messaggi_;
};

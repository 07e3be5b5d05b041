// The project dialog ("Project data"): enters a new project or edits an existing one
// (code, name, customer, designer, date, country and locality). It never writes a row
// itself: saving hands the record to its own project register, then makes the project the
// building's current one and closes.
//
// Callers: the start page's New project (Metodo "New", shown modeless) and the browser's
// Project data (Metodo "Upgrade", code box disabled, shown modal). There is one dialog: a
// caller finds it loaded (IsLoaded) while another road has it open, and then brings it
// to the front instead of filling it again.
#pragma once

#include "core/projects/clsDatiProgetto.h"
#include "forms/form.h"

#include <QString>

#include <memory>

class clsClima;
class clsProgetti;

class frmProject : public forms::Form
{
    Q_OBJECT
  public:
    frmProject();
    ~frmProject() override;

    // "New" for a new project; any other value edits the project loaded.
    QString Metodo;

    // Fills the window from the project row of `code`; the empty code prepares a new
    // project (Italy/Roma preselected when the climate data has them).
    void loadDatiProgetto(const QString& code);

    // Message shown when the date box does not hold a "dd/mm/yyyy" date.
    static constexpr const char* kMessaggioDataNonValida = "019";
    // A name, customer or designer longer than its column: nothing is saved.
    static constexpr const char* kMessaggioTestoTroppoLungo = "LUN01";

  signals:
    // A save in edit mode: the values the browser shows in its project row, trimmed.
    void ProgettoModificato(const QString& code, const QString& customer, const QString& designer,
                            const QString& date);

  protected:
    void OnLoad() override;
    void OnUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void cmbCountry_Click();
    void cmdSave_Click();
    bool controllaCodice(const QString& code);
    void riempiNazioni();
    void riempiLocalita();
    // Selects entry `index` of the country list; a change reloads the localities.
    void selezionaNazione(int index);

    std::unique_ptr<clsProgetti> prj_;
    std::unique_ptr<clsClima> clima_;
    // The room-use category; nothing in the window sets it.
    int32_t codDestinazione_ = 0;
    bool riempiendoNazioni_ = false;
};

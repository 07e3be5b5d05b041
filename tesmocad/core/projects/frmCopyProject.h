// The project copy window ("Save project as"): copies the project named in lbCurrentPrj under
// the code typed in txtProjectCode (see CopiaProgetto). The browser fills the label after
// loading the window, shows it modally and reads Esito afterwards.
//
// An empty code is refused with "015" and the code of an existing project with "021"; a copy
// that fails copies nothing and says why. In each case the window stays open.
#pragma once

#include "forms/form.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace dao
{
class Database;
}

class frmCopyProject : public forms::Form
{
    Q_OBJECT
  public:
    frmCopyProject();
    ~frmCopyProject() override;

    // -1 when the last showing made the copy, 0 when the user aborted.
    int16_t Esito = 0;
    // The code of the copy made.
    QString nuovoCodice;

  protected:
    void OnLoad() override;
    void OnUnload() override;

  private:
    void buildControls();
    void cmdCopy_Click();

    std::shared_ptr<dao::Database> db_;
};

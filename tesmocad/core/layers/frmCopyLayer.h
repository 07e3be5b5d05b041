// The layer copy window ("Save layer as"): copies the layer named in lbCurrentLayer of the
// project in lbCurrentPrj under the code typed in txtLayerCode (see CopiaLayer). The browser
// fills the two labels after loading the window and shows it modally.
//
// An empty code is refused with "012" and a code the project already has (or a project with
// 100 layers) with "011"; a copy that fails copies nothing and says why. In each case the
// window stays open. The new code equal to the current one copies nothing and closes.
#pragma once

#include "forms/form.h"

#include <memory>

namespace dao
{
class Database;
}

class frmCopyLayer : public forms::Form
{
    Q_OBJECT
  public:
    frmCopyLayer();
    ~frmCopyLayer() override;

    // Whether the last showing made a copy.
    bool copiato() const { return copiato_; }

  protected:
    void OnLoad() override;
    void OnUnload() override;

  private:
    void buildControls();
    void cmdCopy_Click();

    std::shared_ptr<dao::Database> db_;
    bool copiato_ = false;
};

// The pipe-length dialog ("Pipes lenght"): steps through the pipe segments of the current layer
// with its scroll bar, showing each segment's number, line code and length and highlighting its
// line on the plan; Enter in the length box stores the effective length (only when it changed)
// and moves on to the next segment. Escape closes it.
#pragma once

#include "forms/form.h"
#include "plan/dialogs/TrattiTubo.h"

#include <memory>

class frmPipeLenght : public forms::Form
{
    Q_OBJECT
  public:
    frmPipeLenght();
    ~frmPipeLenght() override;

  protected:
    void OnLoad() override;
    void OnUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ScroolPipe_Change();
    void txtLenght_Enter();

    std::unique_ptr<TrattiTubo> tratti_;
    int posizione_ = 0; // the segment shown, 1-based; 0 none
};

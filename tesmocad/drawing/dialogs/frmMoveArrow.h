// The move-and-rotate dialog: nudges the selected entity of the current layer's drawing step by
// step (arrow buttons, or Ctrl and an arrow key) and rotates it, and takes it back to where and
// how it was when the dialog opened (the centre button).
//
// A selected indoor unit moves through the layer, so that the unit's own coordinates, its block
// and the ends of its network lines stay together and its networks are measured again. Other
// entities move in the drawing only.
#pragma once

#include "forms/form.h"

#include <memory>

class clsUtilities;
class clsLayer;

class frmMoveArrow : public forms::Form
{
    Q_OBJECT
  public:
    frmMoveArrow();
    ~frmMoveArrow() override;

    // Set by the plan window before it shows the dialog.
    double XOrigine = 0, YOrigine = 0; // where the entity was clicked
    double XMod = 0, YMod = 0;         // that point moved by every step since
    double Gradi = 0;                  // degrees turned since the opening (or the last return)

    // One step: 0 up, 1 right, 2 down, 3 left, 4 back to the start. A step box that holds no
    // number is refused with message "017".
    void spostaFreccia(int index);

  protected:
    void OnLoad() override;
    void OnUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void cmdRotate_Click(int index);
    void cmdOk_Click();
    void moveSelected(clsLayer& layer, double dx, double dy);

    std::unique_ptr<clsUtilities> utilities_;
};

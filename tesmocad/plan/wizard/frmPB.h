// The progress window of the plant creation: a text line `txtPrg` and a progress bar `PB`, shown
// not modally while a plant is created. It cannot be closed by the user: it goes when the
// creation is over (Chiudi).
#pragma once

#include "drawing/MessageLine.h"
#include "drawing/layer/PlantRun.h"
#include "forms/form.h"

#include <memory>

class QProgressBar;

class frmPB : public forms::Form
{
    Q_OBJECT
  public:
    frmPB();
    ~frmPB() override;

    // What the layer reports its progress to while the window is loaded.
    MessageLine& txtPrg();
    ProgressBar& PB();
    QProgressBar& barra() const { return *widgetBarra_; }

    // Unloads the window; the only way it goes.
    void Chiudi();

  protected:
    bool OnQueryUnload() override { return chiudibile_; }
    void OnLoad() override;

  private:
    class Barra;
    QProgressBar* widgetBarra_ = nullptr;
    std::unique_ptr<TextBoxMessageLine> testo_;
    std::unique_ptr<Barra> barra_;
    bool chiudibile_ = false;
};

// The plan print preview ("Print settings"): the page as it will print, in a picture of the
// page's proportions, drawn by the same routine as the print job with the dialog's last choices
// and the program's pen table. Its File menu prints that page on the chosen printer ("Stampa")
// or closes the preview ("Esci"). Shown with its texts as designed; not rescaled.
#pragma once

#include "forms/form.h"

#include <QImage>

class frmAnteprimaDWG : public forms::Form
{
    Q_OBJECT
  public:
    // The picture's height in pixels; its width follows the page.
    static constexpr int kAltezzaPagina = 640;

    frmAnteprimaDWG();

    // Keeps the window (all zero: the whole drawing) and draws the page; false, the user told
    // why, when it cannot be drawn.
    bool SetWindow(double x1, double y1, double x2, double y2);
    // Draws the page again.
    bool aggiornaAnteprima();
    // The page as the preview shows it.
    const QImage& immagine() const { return immagine_; }
    // 0 once the preview closed after printing.
    int retval = 1;

  protected:
    void OnLoad() override;

  private:
    bool disegnaAnteprima(bool stampa);
    void adattaProporzioni();
    void annullaAnteprima();

    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    QImage immagine_;
};

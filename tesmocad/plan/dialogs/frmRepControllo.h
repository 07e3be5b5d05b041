// The network check report: the text the last network check of the current layer wrote
// (clsLayer::repReti), in one multi-line box filling the window.
#pragma once

#include "forms/form.h"

class QPlainTextEdit;

class frmRepControllo : public forms::Form
{
    Q_OBJECT
  public:
    frmRepControllo();

    // The report as shown.
    QString Testo() const;

  protected:
    void OnLoad() override;

  private:
    QPlainTextEdit* txtRep_ = nullptr;
};

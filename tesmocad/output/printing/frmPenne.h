// The pen table ("  Spessore delle penne"): every pen 1 to 255 with the name of its colour and
// its print width, "Disegno" (as drawn) or millimetres typed by the user in the user's locale.
// The user selects pens, chooses "Spessore come da disegno" or "Personalizza" with a width, and
// "&Ok" writes the widths into the program's pen table (PenTable.h), which every print job and
// preview uses. It opens with the widths of that table; closing it otherwise changes nothing.
#pragma once

#include "forms/form.h"

#include <QColor>

class QListWidget;

class frmPenne : public forms::Form
{
    Q_OBJECT
  public:
    frmPenne();

    // The name of a pen's colour: "ROSSO", "BLUE SCURO", ... or "RGB(r,g,b)".
    static QString nomeColore(int r, int g, int b);
    // The text after the third tab of a pen line: "Disegno" or the width as typed.
    static QString spessoreRiga(const QString& riga);

    QListWidget& lista() const;

  protected:
    void OnLoad() override;

  private:
    void CmdSelectAll_Click();
    void LstPens_Click();
    void OptDisegno_Click();
    void OptCustom_Click();
    void TxtNumPenna_Change();
    // The width in the box checked as the user confirms it (Enter, "&Ok"): false, with the
    // user told and the box given the focus, when it is no width.
    bool spessoreConfermato();
    void CmdOK_Click();
    void impostaSpessoreSelezionati(const QString& text);
    QColor colorePenna(int pen) const;

    bool guardia_ = false; // set while the code itself changes the list or the width box
};

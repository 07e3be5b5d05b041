/*
 * The chooser in use is looked up at every call: an installed pointer wins, otherwise a static
 * DialogoFile that wraps QFileDialog answers. The pointer lives in a function-local static, so
 * installing and restoring only swap that pointer and never delete a chooser.
 */
#include "plan/window/SceltaFileDisegno.h"

#include <QFileDialog>

namespace
{

class DialogoFile : public SceltaFileDisegno
{
  public:
    QString Apri(QWidget* parent, const QString& title, const QString& filtro) override
    {
        return QFileDialog::getOpenFileName(parent, title, QString(), filtro);
    }
    QString Salva(QWidget* parent, const QString& title, const QString& proposto,
                  const QString& filtro) override
    {
        // The window asks itself before it replaces a file.
        return QFileDialog::getSaveFileName(parent, title, proposto, filtro, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
};

SceltaFileDisegno*& installata()
{
    static SceltaFileDisegno* chooser = nullptr;
    return chooser;
}

} // namespace

SceltaFileDisegno& SceltaFileDisegnoCorrente()
{
    // Built on first use and kept for the rest of the program, so the reference returned stays
    // valid after any later install.
    static DialogoFile dialog;
    return installata() ? *installata() : dialog;
}

void ImpostaSceltaFileDisegno(SceltaFileDisegno* chooser)
{
    installata() = chooser;
}

/*
 * Hands out the folder chooser in use: the one installed through ImpostaSceltaCartella when set,
 * otherwise a single shared chooser that opens a QFileDialog.
 */
#include "core/import/SceltaCartella.h"

#include <QFileDialog>

namespace
{

class DialogoCartella : public SceltaCartella
{
  public:
    QString Scegli(QWidget* parent, const QString& title, const QString& start) override
    {
        return QFileDialog::getExistingDirectory(parent, title, start);
    }
};

// Returns the slot by reference, so the setter and the getter share one pointer.
SceltaCartella*& installata()
{
    static SceltaCartella* chooser = nullptr;
    return chooser;
}

} // namespace

SceltaCartella& SceltaCartellaCorrente()
{
    static DialogoCartella dialog;
    return installata() ? *installata() : dialog;
}

void ImpostaSceltaCartella(SceltaCartella* chooser)
{
    installata() = chooser;
}

// The folder chooser of the import window, in place of the drive and folder lists: the user
// picks the other program's project folder. Tests install their own answer.
#pragma once

#include <QString>

class QWidget;

class SceltaCartella
{
  public:
    virtual ~SceltaCartella() = default;
    // The folder the user chose, starting from `start`; empty when the user cancelled.
    virtual QString Scegli(QWidget* parent, const QString& title, const QString& start) = 0;
};

// The chooser in use: the one installed, else a folder dialog (QFileDialog).
SceltaCartella& SceltaCartellaCorrente();
// Installs a chooser; nullptr restores the folder dialog. The caller keeps ownership.
void ImpostaSceltaCartella(SceltaCartella* chooser);

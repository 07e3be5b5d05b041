// The file dialog of the plan window (cdlgDXF): the drawing to put under the plan, and the file
// the plan is exported to. Tests install their own answers.
#pragma once

#include <QString>

class QWidget;

class SceltaFileDisegno
{
  public:
    virtual ~SceltaFileDisegno() = default;
    // The file to open, offering the filters `filtro` (e.g. "DXF (*.dxf);;All files (*)", the
    // first chosen); empty when the user cancelled.
    virtual QString Apri(QWidget* parent, const QString& title, const QString& filtro) = 0;
    // The file to write, proposing `proposto` and offering the filter (e.g. "DXF (*.dxf)");
    // empty when the user cancelled. The dialog does not ask about an existing file.
    virtual QString Salva(QWidget* parent, const QString& title, const QString& proposto,
                          const QString& filtro) = 0;
};

// The chooser in use: the one installed, else the file dialog (QFileDialog).
SceltaFileDisegno& SceltaFileDisegnoCorrente();
// Installs a chooser; nullptr restores the file dialog. The caller keeps ownership.
void ImpostaSceltaFileDisegno(SceltaFileDisegno* chooser);

// The save dialog of the DXF export: the user picks the file to write. Tests install their own
// answer.
#pragma once

#include <QString>

class QWidget;

class DxfFileChooser
{
  public:
    virtual ~DxfFileChooser() = default;
    // The file the user chose, starting from `proposed`; empty when the user cancelled.
    virtual QString Salva(QWidget* parent, const QString& proposed) = 0;
};

// The chooser in use: the one installed, else a save dialog (QFileDialog) for ".dxf" files.
DxfFileChooser& CurrentDxfFileChooser();
// Installs a chooser; nullptr restores the save dialog. The caller keeps ownership.
void SetDxfFileChooser(DxfFileChooser* chooser);

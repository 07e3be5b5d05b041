// One entry of a drawing adapter's sheet table: which drawing layer of the control an entry
// stands for, the display name its layer file is attached under (also the name used to show or
// hide it), the file base of that file, and whether the entry is shown and pickable.
#pragma once

#include <QString>

#include <cstdint>

class clsLayerSheet
{
  public:
    int16_t Layer = -1;  // drawing layer number; negative: the entry is not in use
    QString Name;        // display name of the attached layer file
    QString SourceFile;  // file base of the attached layer file, without extension
    int16_t Visible = 1; // 1 shown, 0 hidden
    bool Enable = true;  // the picking search may find entities on this layer
};

// The layers dialog: switches the background drawing of the plan and the sheets of the
// building's drawing adapter on and off. Row 0 is the background drawing, rows 1 to 6 the
// sheets in use, in the order of the adapter's sheet table. The choices live in the sheet table
// and in the current layer's BackGroundVisible, not in the dialog, and hold as soon as a box is
// clicked: "Quit" and Escape close it, as its close box does. Its texts, the sheets' names
// included, are in the interface language.
#pragma once

#include "forms/form.h"

#include <array>
#include <cstdint>

class frmShowLayer : public forms::Form
{
    Q_OBJECT
  public:
    static constexpr int kRows = 7;

    frmShowLayer();

    // Fills the rows from the current layer and the adapter's sheet table.
    void caricaLayer();

  protected:
    void OnLoad() override;

  private:
    // The background drawing, then each sheet of the adapter by its name, with the name shown.
    struct NomeFoglio {
        const char* sheet;
        const char* shown;
    };
    static constexpr std::array<NomeFoglio, 7> kSheetNames{{{"", "Background"},
                                                            {"Blocks", "Blocks"},
                                                            {"Label", "Labels"},
                                                            {"UT", "Grid"},
                                                            {"Can-Bas", "C-Bus"},
                                                            {"T-Lan", "t-LAN"},
                                                            {"Rooms", "Rooms"}}};
    // The name the user reads for a sheet of the adapter.
    QString nomeMostrato(const QString& sheet) const;
    void chkLayer_Click(int row);

    bool filled_ = false; // clicks are ignored while the rows are being filled
    // The sheet-table entry each row shows (0: none).
    std::array<int16_t, kRows> entries_{};
};

// The DIP-switch panel of the indoor-unit dialog: what the switches, the valves and the probe
// count become from a stored unit and from the user's choices.
#include "plan/dialogs/PannelloDip.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A stored unit as carica receives it (switch string, CTB, valves, heater), a user action, and the
// expected switch string, valve count and probe count.
struct PanelCase {
    const char* what;
    QString bit;
    int16_t ctb, sv, re;
    std::function<void(PannelloDip&)> user;
    QString expectedBit;
    int16_t expectedSv;
    int16_t expectedProbes;
};

} // namespace

TEST(PannelloDipTest, SwitchesValvesAndProbesFollowTheUnitAndTheUser)
{
    const auto nothing = [](PannelloDip&) {};
    // Switches 1, 4 and 5 follow CTB, two valves with CTB, and the heater. Example: stored CTB, 2
    // valves and a heater give 100110: switch 1 for CTB, 4 for the two valves, 5 for the heater.
    // These come with 3 probes.
    const PanelCase cases[] = {
        {"new unit", "000000", 0, 0, 0, nothing, "000000", 0, 1},
        {"stored switches come back", "011001", 0, 0, 0, nothing, "011001", 0, 0},
        {"short or odd Bit: missing switches off", "1x", 0, 0, 0, nothing, "100000", 0, 1},
        {"stored CTB with two valves", "000000", 1, 2, 1, nothing, "100110", 2, 3},
        {"stored CTB with one valve: switch 4 follows the valves", "000100", 1, 1, 0, nothing, "100000", 1,
         2},
        {"CTB chosen selects one valve", "000000", 0, 2, 0, [](PannelloDip& p) { p.setCTB(true); }, "100000",
         1, 2},
        {"CTB, two valves, switch 6 off", "000000", 0, 0, 0,
         [](PannelloDip& p) {
             p.setCTB(true);
             p.setValvole(2);
         },
         "100100", 2, 3},
        {"switch 6 on, no CTB", "000000", 0, 2, 0, [](PannelloDip& p) { p.setSwitch(6, true); }, "000101", 2,
         0},
        {"no valve refused with CTB", "000000", 1, 1, 0,
         [](PannelloDip& p) { EXPECT_FALSE(p.setValvole(0)); }, "100000", 1, 2},
        {"CTB off allows no valve again", "000000", 1, 2, 0,
         [](PannelloDip& p) {
             p.setCTB(false);
             EXPECT_TRUE(p.setValvole(0));
         },
         "000000", 0, 1},
        {"heater drives switch 5", "000000", 0, 0, 0, [](PannelloDip& p) { p.setRE(true); }, "000010", 0, 1},
        {"the panel's switches are not the user's", "000000", 0, 0, 0,
         [](PannelloDip& p) {
             // Switches 1, 4 and 5 are set by the panel itself, so setSwitch refuses them.
             // Switches 2 and 3 are the user's and give 011000.
             for (int i : {1, 4, 5})
                 EXPECT_FALSE(p.setSwitch(i, true));
             for (int i : {2, 3})
                 EXPECT_TRUE(p.setSwitch(i, true));
         },
         "011000", 0, 1},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case, so no switch carries over from the case before.
        PannelloDip panel;
        // The stored unit is loaded before the user acts, as the dialog does when it opens.
        panel.carica(c.bit, c.ctb, c.sv, c.re);
        c.user(panel);
        EXPECT_EQ(panel.Bit(), c.expectedBit);
        EXPECT_EQ(panel.SV(), c.expectedSv);
        EXPECT_EQ(panel.NumeroSonde(), c.expectedProbes);
    }
}

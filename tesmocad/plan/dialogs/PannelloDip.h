// The valves, heater, coil-control and DIP-switch panel of the indoor-unit dialog, without the
// window. Switches 2, 3 and 6 are the user's; the others follow the accessories:
//   1 "coil temperature control"  follows CTB,
//   4 "4-pipe system"             is on with two valves,
//   5 "electric heating"          follows RE.
// With CTB the unit needs at least one valve: "no valve" cannot be chosen and choosing CTB
// selects one valve.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class PannelloDip
{
  public:
    static constexpr int kSwitches = 6;

    // The panel of a unit: the switches from its Bit (character i for switch i, "1" on; missing
    // characters off), then CTB, the valves and RE as the dialog sets its controls, each change
    // applying its rule.
    void carica(const QString& bit, int16_t ctb, int16_t sv, int16_t re);

    void setCTB(bool on);
    // Chooses 0, 1 or 2 valves. False, and nothing changes, for a choice the panel forbids.
    bool setValvole(int16_t sv);
    void setRE(bool on);
    // Switches a user switch (2, 3, 6); false for the others, which follow the accessories.
    bool setSwitch(int i, bool on);

    bool switchOn(int i) const { return switches_.at(static_cast<size_t>(i - 1)); }
    static bool switchUtente(int i) { return i == 2 || i == 3 || i == 6; }
    bool valvolaAmmessa(int16_t sv) const { return sv >= 1 ? sv <= 2 : sv == 0 && !ctb_; }

    int16_t CTB() const { return ctb_ ? 1 : 0; }
    int16_t RE() const { return re_ ? 1 : 0; }
    int16_t SV() const { return sv_; }
    // The six switches as "0"/"1" characters, switch 1 first.
    QString Bit() const;
    // One probe unless switch 6 (unit probe) is on, plus one per valve with coil control.
    int16_t NumeroSonde() const;

  private:
    std::array<bool, kSwitches> switches_{};
    bool ctb_ = false;
    bool re_ = false;
    int16_t sv_ = 0;
};

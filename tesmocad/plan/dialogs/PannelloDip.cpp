#include "plan/dialogs/PannelloDip.h"

void PannelloDip::carica(const QString& bit, int16_t ctb, int16_t sv, int16_t re)
{
    for (int i = 0; i < kSwitches; ++i)
        switches_[static_cast<size_t>(i)] = i < bit.size() && bit.at(i) == QLatin1Char('1');
    ctb_ = false;
    re_ = false;
    sv_ = 0;
    // As the controls are set: only a control that changes runs its rule. A stored unit keeps
    // its valves even where the panel would not let the user choose them.
    if (ctb == 1)
        setCTB(true);
    if (sv != sv_ && sv >= 0 && sv <= 2) {
        sv_ = sv;
        switches_[3] = sv == 2;
    }
    if (re == 1)
        setRE(true);
}

void PannelloDip::setCTB(bool on)
{
    ctb_ = on;
    switches_[0] = on;
    if (on) {
        sv_ = 1;
        switches_[3] = false;
    }
}

bool PannelloDip::setValvole(int16_t sv)
{
    if (!valvolaAmmessa(sv))
        return false;
    sv_ = sv;
    switches_[3] = sv == 2;
    return true;
}

void PannelloDip::setRE(bool on)
{
    re_ = on;
    switches_[4] = on;
}

bool PannelloDip::setSwitch(int i, bool on)
{
    if (!switchUtente(i))
        return false;
    switches_[static_cast<size_t>(i - 1)] = on;
    return true;
}

QString PannelloDip::Bit() const
{
    QString bit;
    for (bool on : switches_)
        bit += on ? QLatin1Char('1') : QLatin1Char('0');
    return bit;
}

int16_t PannelloDip::NumeroSonde() const
{
    int16_t sonde = switches_[5] ? 0 : 1;
    if (ctb_)
        sonde = static_cast<int16_t>(sonde + sv_);
    return sonde;
}

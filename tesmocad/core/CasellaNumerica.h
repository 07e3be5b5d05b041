// Every number box of the program reads through here: the text is read as parseUserNumber
// reads it, then held to the limits that the box's message names. A text that does not read,
// or reads outside the limits, is refused with that message; the box keeps what the user typed
// and gets the focus back, so that the user sees what was refused and mends it, and the caller
// leaves the stored value as it was.
#pragma once

#include <QString>

#include <optional>

namespace forms
{
class Control;
}

// What a box takes. `vuoto` is the value of an empty box when the box may stay empty (a layer
// without height, a print position left blank); without it an empty box is refused.
// A box holds no count of characters: any text that names a number within the limits fits,
// however the user writes it ("-180", "22,5", "1.234,567"), and a stored number shows whole.
struct LimitiCasella {
    double minimo;
    double massimo;
    bool intero = false; // a count or an item number: a fraction is refused, never rounded
    std::optional<double> vuoto = std::nullopt;
    // The number is kept in single precision: a text naming a number that no single holds
    // (more digits than a single keeps) is refused, since another number would be stored.
    // Every number a single holds reads back from the text that formatUserSingle shows of it.
    bool singolo = false;
    // The most decimal places taken (-1: as many as the store holds): a price has no more
    // places than the bill keeps.
    int decimali = -1;
    // The most digits taken in all, leading zeros aside (-1: no such limit): where a single
    // cannot keep every decimal place up to the box's largest number, fewer places are taken
    // as the whole part grows, and the message says so.
    int cifre = -1;
};

// The number in the text, or none when the text does not read within the limits. Every limit is
// judged on the digits typed, never on the double they round to: "2,0000000000000001" is no
// whole number and "1000,0000000000000000000001" is above 1000, however close a double comes.
std::optional<double> numeroNeiLimiti(const QString& text, const LimitiCasella& limiti);

// Shows a stored single in `box` as formatUserSingle writes it. While the box holds that text,
// it reads as the stored single within the limits' range, though it has more decimal places than
// a user may type: a box confirmed untouched keeps what was stored.
void mostraSingolo(forms::Control& box, float value);

// The number in `box` as the user left it, without a word when it is refused.
std::optional<double> numeroInCasella(const forms::Control& box, const LimitiCasella& limiti);

// The number in `box`; when it is refused, the message `codice` is shown (warning icon) and
// the box gets the focus with its text as typed.
std::optional<double> leggiCasella(forms::Control& box, const LimitiCasella& limiti, const QString& codice);

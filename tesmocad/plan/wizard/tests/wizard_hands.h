// Small hands for playing the plant wizard and the windows of its road.
#pragma once

#include "forms/form.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace wizard_test
{

inline void press(forms::Form& form, const QString& button, int index = -1)
{
    static_cast<QPushButton*>(form(button, index).widget())->click();
}

inline void choose(forms::Form& form, const QString& option, int index)
{
    static_cast<QRadioButton*>(form(option, index).widget())->click();
}

// Keys as the keyboard sends them, one press per character, into an emptied box.
inline void type(forms::Form& form, const QString& box, const QString& text)
{
    form(box).SetText(QString()); // a one-line or a multi-line box
    for (const QChar ch : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(form(box).widget(), &key);
    }
}

inline void pickEntry(forms::Form& form, const QString& comboName, int index)
{
    auto* box = static_cast<QComboBox*>(form(comboName).widget());
    box->setCurrentIndex(index);
    emit box->activated(index);
}

enum Nav { Help, Cancel, Back, Next, Finish };

inline bool enabled(forms::Form& wizard, Nav button)
{
    return wizard(QStringLiteral("cmdNav"), button).Enabled();
}

// The answers as the user gives them: texts for the numbers, option indices.
struct Answers {
    QString fanCoils = QStringLiteral("10");
    QString zones = QStringLiteral("3");
    int interface = 1;
    int central = 1; // optCentral: 0 "si", 1 "no"
    int same = 0;    // optacc: 0 "si", 1 "no"
};

// Goes through the five steps and finishes.
inline void answer(forms::Form& w, const Answers& a)
{
    type(w, QStringLiteral("txtNFC"), a.fanCoils);
    press(w, QStringLiteral("cmdNav"), Next);
    type(w, QStringLiteral("txtNZone"), a.zones);
    press(w, QStringLiteral("cmdNav"), Next);
    choose(w, QStringLiteral("optInterface"), a.interface);
    press(w, QStringLiteral("cmdNav"), Next);
    choose(w, QStringLiteral("optCentral"), a.central);
    press(w, QStringLiteral("cmdNav"), Next);
    choose(w, QStringLiteral("optacc"), a.same);
    press(w, QStringLiteral("cmdNav"), Finish);
}

} // namespace wizard_test

// The plant dialogs as the plan window opens them: a building with the project "P1" and its
// layer "L1" open on a drawing engine with scripted point input, and small hands for the user
// (typing, pressing buttons, choosing list entries).
#pragma once

#include "drawing/layer/tests/layer_fixture.h"

#include "core/Windows.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

namespace dialog_test
{

inline void press(forms::Form& form, const char* button, int index = -1)
{
    static_cast<QPushButton*>(form(QString::fromLatin1(button), index).widget())->click();
}

// Keys as the keyboard sends them, one press per character.
inline void type(forms::Control& box, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box.widget(), &key);
    }
}

inline void pressKey(forms::Control& box, int code)
{
    QKeyEvent key(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(box.widget(), &key);
}

inline QComboBox& combo(forms::Form& form, const char* name)
{
    return *static_cast<QComboBox*>(form(QString::fromLatin1(name)).widget());
}

inline QStringList entries(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// The user picks entry `index` of a drop-down list.
inline void choose(QComboBox& box, int index)
{
    box.setCurrentIndex(index);
    emit box.activated(index);
}

} // namespace dialog_test

class PlanDialogTest : public LayerTest
{
  protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        layer = &openNewLayer(QStringLiteral("L1"));
    }

    // A rectangle room drawn with scripted points from (x, y); it is curLocale.
    clsLocale& drawRoom(double x, double y, double w = 10, double h = 5)
    {
        for (auto [px, py] : {std::pair{x + w, y}, {x + w, y + h}, {x, y + h}})
            points.point(px, py);
        layer->DrawLocale(x, y);
        EXPECT_NE(layer->curLocale, nullptr);
        return *layer->curLocale;
    }

    // The Locali row of the room: code and description; empty texts when there is none.
    std::pair<QString, QString> roomRow(const clsLocale& room) const
    {
        auto rs = db().OpenRecordset(QStringLiteral("SELECT codLocale, Descrizione FROM Locali WHERE ID = ?"),
                                     {room.IDLocale});
        if (rs->EOF_())
            return {};
        return {rs->Value(0).toString(), rs->Value(1).toString()};
    }

    // The unit's UInterne row, every column but the row's own ID.
    QStringList unitRow(const clsIndoorUnit& unit) const
    {
        auto rs = db().OpenRecordset(QStringLiteral("SELECT * FROM UInterne WHERE IDComponente = ?"),
                                     {unit.IDGrafico});
        QStringList row;
        for (int i = 0; !rs->EOF_() && i < rs->FieldCount(); ++i)
            if (rs->Field(i).name != QLatin1String("ID"))
                row << rs->Field(i).name + '=' + rs->Value(i).toString();
        return row;
    }

    void english() { traduzioni->linguaVideo = 1; }

    clsLayer* layer = nullptr;
};

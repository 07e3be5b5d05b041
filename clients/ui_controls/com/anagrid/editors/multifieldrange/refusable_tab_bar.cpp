#include "refusable_tab_bar.h"

namespace multifieldrange
{

RefusableTabBar::RefusableTabBar(QWidget* parent) : QTabBar(parent)
{
    // The bar's own change is taken back when the tab left refuses; that costs one more
    // change signal, which is the bar's and not the user's.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (!programmatic_)
            userChanged(index);
    });
}

void RefusableTabBar::Select(int index)
{
    programmatic_ = true;
    selected_ = index >= 0 && index < count() ? index : -1;
    if (selected_ >= 0)
        setCurrentIndex(selected_);
    programmatic_ = false;
}

void RefusableTabBar::InsertLabelledTab(int index, const QString& label)
{
    programmatic_ = true;
    insertTab(index, label);
    programmatic_ = false;
}

void RefusableTabBar::RemoveTabAt(int index)
{
    programmatic_ = true;
    removeTab(index);
    programmatic_ = false;
    selected_ = -1;
}

void RefusableTabBar::RemoveAllTabs()
{
    programmatic_ = true;
    while (count() > 0)
        removeTab(count() - 1);
    programmatic_ = false;
    selected_ = -1;
}

void RefusableTabBar::userChanged(int index)
{
    if (index == selected_)
        return;
    // The bar goes back to the tab being left while that tab is asked: a refusal it shows
    // then stands over its own tab, not over the one the user clicked.
    const int leaving = selected_;
    Select(leaving);
    if (mayLeave && !mayLeave(leaving))
        return;
    Select(index);
    if (changed)
        changed(index);
}

} // namespace multifieldrange

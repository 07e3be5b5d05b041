// A tab bar whose change of tab can be refused: before the user's change takes effect the
// tab being left is asked whether it may be left (a range that does not check keeps its
// tab); the program's own selections are not asked. The bar may also have no tab selected.
#pragma once

#include <QTabBar>

#include <functional>

namespace multifieldrange
{

class RefusableTabBar : public QTabBar
{
  public:
    explicit RefusableTabBar(QWidget* parent);

    // Asked with the index of the tab the user is leaving; false keeps it.
    std::function<bool(int leaving)> mayLeave;
    // After the user's change has taken effect.
    std::function<void(int selected)> changed;

    // The selected tab, -1 for none.
    int Selected() const { return selected_; }
    // Selects a tab without asking; -1 (or an index outside the tabs) selects none.
    void Select(int index);
    // Changes of the tabs themselves, which select nothing in the user's name; the
    // selection stays on no tab until Select.
    void InsertLabelledTab(int index, const QString& label);
    void RemoveTabAt(int index);
    void RemoveAllTabs();

  private:
    void userChanged(int index);

    int selected_ = -1;
    bool programmatic_ = false;
};

} // namespace multifieldrange

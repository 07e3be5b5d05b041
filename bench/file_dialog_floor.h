// The floor of the file dialog benchmarks: Qt's own file dialog, plain and non-native, opened
// on the same folder until its first screen of names is listed; and the medians they report.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench
{
// Milliseconds from making the dialog to `firstScreen` names listed.
inline double PlainFileDialogFirstScreenMs(const QString& folder, int firstScreen)
{
    const auto start = std::chrono::steady_clock::now();
    QFileDialog dialog(nullptr, QString(), folder, QStringLiteral("Reports (*.rpt)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    while (!list || !list->model() || list->model()->rowCount(list->rootIndex()) < firstScreen)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    const auto listed = std::chrono::steady_clock::now();
    dialog.hide();
    return std::chrono::duration<double, std::milli>(listed - start).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
} // namespace bench

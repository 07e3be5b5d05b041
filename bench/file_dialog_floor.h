// The floor of the file dialog benchmarks: Qt's own file dialog, plain and non-native, opened
// on the same folder until its first screen of names is listed; how many pairs they time.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QListView>

#include <chrono>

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

// Pairs of a dialog and its floor (FILE_DIALOG_BENCH_PAIRS, at least 21): a single pair's
// ratio scatters by tenths on a shared machine, and 41 give a median ratio that runs repeat
// within a few hundredths; the benchmarks print the quartiles of the pairs' ratios beside it.
inline int FileDialogPairs()
{
    const int asked = qEnvironmentVariableIntValue("FILE_DIALOG_BENCH_PAIRS");
    return asked >= 21 ? asked : 41;
}
} // namespace bench

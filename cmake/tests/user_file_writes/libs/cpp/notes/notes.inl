// Notes kept beside the user's file, in a header's inline code.
#include <QSettings>
#include <fstream>

inline void KeepNotes(const QString& path)
{
    std::fstream notes(path.toStdString());
    QSettings settings(path, QSettings::IniFormat);
    auto other = std::make_unique<QSettings>(path, QSettings::IniFormat);
    ::umask(0);
}

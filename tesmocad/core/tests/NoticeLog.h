// What the notices (core/Avvisi.h) write to the log while an object of this class lives: the
// technical detail that the user is not shown.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

class NoticeLog
{
  public:
    NoticeLog() : previous_(qInstallMessageHandler(&NoticeLog::record)) { lines() = {}; }
    ~NoticeLog() { qInstallMessageHandler(previous_); }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    // The lines logged so far, one a notice.
    QString Text() const { return lines().join(QLatin1Char('\n')); }

  private:
    static QStringList& lines()
    {
        static QStringList logged;
        return logged;
    }
    static void record(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && std::strcmp(context.category, "tesmocad.notices") == 0)
            lines() << message;
    }
    QtMessageHandler previous_;
};

// What start-up reads from the application folder before it can show the start page: the
// settings, the texts database, the folder's lock, the projects database and whether it holds
// a project. Read either in line, or ahead on a worker thread started before the application
// object exists, so that it is ready once Qt has connected to the display; either way the same
// steps in the same order, the first failure ending them and kept to be thrown where start-up
// takes the result.
#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <optional>

class clsTraduzioni;
namespace dao
{
class Database;
}

struct StartupData {
    // Open; null when the texts failed.
    std::unique_ptr<clsTraduzioni> texts;
    // Open, so that the services find its connection open and its tables known.
    std::shared_ptr<dao::Database> projects;
    // Whether the projects database holds a project; false with projectsError when its
    // projects cannot be read (start-up goes on: the start page says so).
    bool anyProject = false;
    QString projectsError;
    // The step that failed, with what it threw (dao::Error, CartellaInUso); the later steps
    // were not done.
    std::exception_ptr failure;
    // Why no lock could be made in the folder (the user cannot write it); empty when the lock
    // is held. The program starts all the same, and says that a second one would not be stopped.
    QString lockNotTaken;
};

// Reads in line from `appFolder` (absolute, ending in a separator); takes the folder's lock.
StartupData ReadStartupData(const QString& appFolder);

// Starts ReadStartupData for `programFolder` on a worker thread, and loads the font
// configuration on another (Qt otherwise loads it in front of the first window it lays out).
// Needs no application object.
void StartReadingAhead(const QString& programFolder);
// What was read ahead for `appFolder`, waited for; nullopt when nothing was started for that
// folder (what was read for another folder is dropped).
std::optional<StartupData> TakeReadAhead(const QString& appFolder);

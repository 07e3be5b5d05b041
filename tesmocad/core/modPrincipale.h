// The program's global state and its start and end: the four global services, the help
// window, the application folder and the values the windows share.
#pragma once

#include <stdexcept>

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class clsBuffer;
class clsEdificio;
class clsTraduzioni;
class clsUtilities;
class HelpWindow;

extern std::unique_ptr<clsTraduzioni> traduzioni;
extern std::unique_ptr<clsUtilities> utilities;
extern std::unique_ptr<clsBuffer> buffer;
extern std::unique_ptr<clsEdificio> edificio;
extern std::unique_ptr<HelpWindow> browserGuida;
// The application folder, ending in a separator.
extern QString percorsoApp;
// The language last chosen on the start page: 0 Italian, 1 English.
extern int16_t linguaCorrente;
// Unit of the layer being opened: 0 mm, 1 cm, 2 m; -1 when not chosen yet.
extern int16_t umLayer;
// "Conferma" or "Annulla": how the last data dialog was closed.
extern QString esitoDialogo;
extern std::array<QString, 3> descrizioniUM;

// Starts the program from its folder: fills the globals, creates the services and shows
// the start page. False when start-up failed; the user has been told why (a database
// that is missing or cannot be read is named). Takes over what StartReadingAhead
// (StartupReadAhead.h) began reading for the same folder.
bool Main(const QString& programFolder);

// Sets up everything Main sets up except showing the start page. Throws dao::Error, and
// CartellaInUso when another running program has the data folder.
void AvviaServizi(const QString& programFolder);
class CartellaInUso : public std::runtime_error
{
  public:
    explicit CartellaInUso(const QString& detail) : std::runtime_error(detail.toStdString()) {}
};

// Shows a page in the help window, creating the window when there is none.
void MostraGuida(const QString& address);
// Opens the help page of the current language.
void ApriGuida();
// Releases the global objects; the start page's END command calls it before it ends the
// program.
void RilasciaGlobali();
// The plan window reports its layer's state here; nothing listens.
void notificaStatoProgetto(int16_t stato);

// Ends the program at once (the start page's unload); tests install their own handler.
void TerminaProgramma();
void SetProgramEndHandler(std::function<void()> handler);

// The user's side of the program that tests must be able to script: message boxes, modal
// windows, the beep, the screen and pending events. Each goes through an interface with
// a Qt implementation that is used unless a test installs its own.
#pragma once

#include <QString>

#include <functional>

namespace forms
{

class Form;

// Message box styles and answers, numbered as the program's callers pass and test them.
namespace msg
{
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
// The second button (No of Yes/No) is the default one, so that Enter does not confirm.
constexpr int DefaultButton2 = 256;

constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace msg

class MessageBoxes
{
  public:
    virtual ~MessageBoxes() = default;
    // Shows the box and returns the answer (msg::Ok, msg::Yes, ...).
    virtual int Show(const QString& prompt, int style, const QString& title) = 0;
};

// Runs a window modally; returns when the window is hidden or unloaded.
class ModalRunner
{
  public:
    virtual ~ModalRunner() = default;
    virtual void Run(Form& form) = 0;
};

// Shows a message box through the installed MessageBoxes; 0 (no answer) when there is no
// widget application to show it in.
int MsgBox(const QString& prompt, int style, const QString& title);

void Beep();
// Lets pending window events run.
void DoEvents();

// The screen size in twips.
double ScreenWidthTwips();
double ScreenHeightTwips();

// Installing nullptr restores the Qt implementation. The caller keeps ownership.
void SetMessageBoxes(MessageBoxes* boxes);
void SetModalRunner(ModalRunner* runner);
ModalRunner& CurrentModalRunner();
// What is installed now (nullptr for the Qt implementation), so that a test helper can put
// back what it found.
MessageBoxes* InstalledMessageBoxes();
ModalRunner* InstalledModalRunner();
const std::function<void()>& BeepListener();
void SetBeepListener(std::function<void()> listener);
// Told as a message box or a modal form is about to run, whatever runs it (Qt's loop, or a
// test's script in its place): a check of the tests sees where each modal run starts.
const std::function<void()>& ModalListener();
void SetModalListener(std::function<void()> listener);
// Fixes the screen size (twips) for tests; {0,0} goes back to the real screen.
void SetScreenSizeOverride(double widthTwips, double heightTwips);

} // namespace forms

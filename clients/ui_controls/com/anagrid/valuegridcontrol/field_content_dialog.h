// "Field Content": the modal window that shows the whole text of one cell, captioned with
// its field's name; its copy gives the text as it is, but a zero character, which shows (and
// copies) as the grid's copy writes it. The edit grows and shrinks with the window, Close
// keeps its distance to the lower-right corner, and the first size is the smallest the window
// takes.
#pragma once

#include "datadef/qzx_interfaces.h"
#include "uilib/dialog_layout.h"

#include "com/ptr.h"

#include <QDialog>
#include <QString>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace valuegridcontrol
{

class ExactTextEdit;

inline constexpr int kFieldContentEditId = 381;
inline constexpr int kFieldContentCloseId = 2;

class CShowFieldValueDialog;

// Runs the window modally and gives the identifier that ended it; tests set their own to
// play the user.
class FieldContentRunner
{
  public:
    virtual ~FieldContentRunner() = default;
    virtual int Run(CShowFieldValueDialog& dialog) = 0;

    // The runner in use: the one set last, else QDialog::exec.
    static FieldContentRunner& Current();
    // Null puts QDialog::exec back.
    static void Set(FieldContentRunner* runner);
};

class CShowFieldValueDialog : public QDialog
{
  public:
    // The value is copied (a copy that fails keeps VT_ERROR with its HRESULT). `caption` is
    // the field's name, which the caller asks of the client's field inside its own call out
    // (without one the window keeps its own title).
    CShowFieldValueDialog(QWidget* owner, std::optional<QString> caption, const VARIANT& value);
    ~CShowFieldValueDialog() override;

    // Shows it modally over its owner; the identifier of the command that closed it.
    int DoModal();
    // Lays the window out as its first showing does (caption, text, fonts, layout).
    void InitDialog();

    QPlainTextEdit* Edit() const;
    QPushButton* CloseButton() const { return close_; }

  private:
    class Layout;

    std::optional<QString> caption_;
    CComVariant value_;
    ExactTextEdit* edit_;
    QPushButton* close_;
    Layout* layout_;
    bool initialised_ = false;
};

} // namespace valuegridcontrol

#include "field_content_dialog.h"

#include "dialog_units.h"
#include "exact_text_edit.h"
#include "value_grid_texts.h"

#include "uilib/clipboard/value_grid_text.h"
#include "uilib/control_id.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace valuegridcontrol
{

namespace
{
class ExecRunner : public FieldContentRunner
{
  public:
    int Run(CShowFieldValueDialog& dialog) override { return dialog.exec(); }
};
ExecRunner execRunner;
FieldContentRunner* currentRunner = nullptr;
} // namespace

FieldContentRunner& FieldContentRunner::Current()
{
    return currentRunner ? *currentRunner : execRunner;
}

void FieldContentRunner::Set(FieldContentRunner* runner)
{
    currentRunner = runner;
}

class CShowFieldValueDialog::Layout : public uilib::SimpleDialogLayoutManager
{
  public:
    using SimpleDialogLayoutManager::SimpleDialogLayoutManager;
    const uilib::LayoutRow* GetLayoutMap() const override
    {
        // Close follows the lower-right corner; the edit stretches both ways.
        static constexpr uilib::LayoutRow rows[] = {
            {kFieldContentCloseId, uilib::AnchorRight | uilib::AnchorBottom},
            {kFieldContentEditId,
             uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop | uilib::AnchorBottom},
            {0, 0}};
        return rows;
    }
};

CShowFieldValueDialog::CShowFieldValueDialog(QWidget* owner, std::optional<QString> caption,
                                             const VARIANT& value)
    : QDialog(owner), caption_(std::move(caption)), edit_(new ExactTextEdit(this)),
      close_(new QPushButton(this)), layout_(nullptr)
{
    if (const HRESULT hr = VariantCopy(&value_, &value); FAILED(hr)) {
        VariantClear(&value_);
        value_.vt = VT_ERROR;
        value_.scode = hr;
    }
    setObjectName(QStringLiteral("fieldContent"));
    setWindowTitle(LoadText(IDS_FIELD_CONTENT_CAPTION).value_or(QStringLiteral("Field Content")));
    setSizeGripEnabled(false); // the layout manager adds its own grip
    const QFont font = DefaultGuiFont();
    setFont(font);
    resize(DialogUnitsToPixels(font, 0, 0, 236, 126).size());
    edit_->setObjectName(QStringLiteral("fieldText"));
    edit_->setReadOnly(true);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setGeometry(DialogUnitsToPixels(font, 4, 4, 228, 99));
    uilib::SetControlId(edit_, kFieldContentEditId);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setText(LoadText(IDS_FIELD_CONTENT_CLOSE).value_or(QStringLiteral("Close")));
    close_->setDefault(true);
    close_->setGeometry(DialogUnitsToPixels(font, 182, 107, 50, 14));
    uilib::SetControlId(close_, kFieldContentCloseId);
    QObject::connect(close_, &QPushButton::clicked, this, [this] { done(kFieldContentCloseId); });
    layout_ = new Layout(this);
}

CShowFieldValueDialog::~CShowFieldValueDialog()
{
    delete layout_;
}

QPlainTextEdit* CShowFieldValueDialog::Edit() const
{
    return edit_;
}

void CShowFieldValueDialog::InitDialog()
{
    if (initialised_)
        return;
    initialised_ = true;
    layout_->OnInitDialog();
    // The first size is the smallest the window takes.
    setMinimumSize(size());
    if (caption_)
        setWindowTitle(*caption_);
    if (value_.vt != VT_EMPTY) {
        CComVariant text;
        if (SUCCEEDED(VariantChangeType(&text, &value_, 0, VT_BSTR)) && text.vt == VT_BSTR) {
            // A zero character is shown, and so copied from the edit, as the mark the grid's
            // own copy writes for it: a real one would end the copied text for most readers.
            QString shown = QString::fromUtf16(text.bstrVal, SysStringLen(text.bstrVal));
            shown.replace(QChar(u'\0'), QChar(kNullMark));
            edit_->SetText(shown);
        }
    }
    // Centred over the owner (or the screen without one).
    const QRect over = parentWidget() ? parentWidget()->window()->geometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    if (over.isValid())
        move(over.center() - rect().center());
}

int CShowFieldValueDialog::DoModal()
{
    InitDialog();
    // As a modal window does, it gives the focus back to the window that had it: the grid
    // shows its focus frame again only when it holds the focus.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QPointer<CShowFieldValueDialog> alive(this);
    const int result = FieldContentRunner::Current().Run(*this);
    if (focused) {
        if (QWidget* window = focused->window(); window && !window->isActiveWindow())
            window->activateWindow();
        focused->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (!alive) // deleted with the window it was opened over
        return kFieldContentCloseId;
    // Closing lets the value go.
    VariantClear(&value_);
    return result;
}

} // namespace valuegridcontrol

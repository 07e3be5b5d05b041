/*
 * Builds the logon form's widgets in code and places each at a rectangle in dialog units under its
 * control id. Each field gets a label whose buddy is that field. The layout map lists the ids that
 * stretch with the window, and the layout helper is initialized last, after every widget is placed
 * and the form sized. AddSortedUnlessListed keeps combo entries in case-insensitive order without
 * duplicates.
 */
#include "logon_form.h"

#include "template_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace vaultpick
{
namespace
{
// The window's texts: the introduction and the four labels.
constexpr UINT IDS_LOGON_INTRO = 11100;
constexpr UINT IDS_LOGON_SYSTEM = 11101;
constexpr UINT IDS_LOGON_USER = 11102;
constexpr UINT IDS_LOGON_PASSWORD = 11103;
constexpr UINT IDS_LOGON_AUTHENTICATION = 11104;

// Every control is anchored left, right and top, so it widens with the window but keeps its height
// and top. The {0, 0} row ends the map.
constexpr uilib::LayoutRow layoutMap[] = {
    {kLogonIntroText, uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop},
    {kSystemCombo, uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop},
    {kUserNameEdit, uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop},
    {kPasswordEdit, uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop},
    {kAuthenticationCombo, uilib::AnchorLeft | uilib::AnchorRight | uilib::AnchorTop},
    {0, 0},
};

QLabel* Label(QWidget* form, UINT text, QWidget* buddy, const QRect& units)
{
    // The buddy ties the label's mnemonic to its field. Labels are placed under id 0, so they are
    // not in the layout map.
    auto* label = new QLabel(ResourceText(text), form);
    label->setBuddy(buddy);
    Place(form, label, 0, units);
    return label;
}
} // namespace

const uilib::LayoutRow* LogonForm::Layout::GetLayoutMap() const
{
    return layoutMap;
}

LogonForm::LogonForm(QWidget* parent)
    : QWidget(parent), system_(new QComboBox(this)), userName_(new QLineEdit(this)),
      password_(new QLineEdit(this)), authentication_(new QComboBox(this))
{
    setObjectName(QStringLiteral("enterpriseLogonControl"));
    auto* intro = new QLabel(ResourceText(IDS_LOGON_INTRO), this);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(this, intro, kLogonIntroText, {0, 0, 159, 33});
    // Editable, so any system name can be typed, but NoInsert keeps typed text out of the list.
    system_->setEditable(true);
    system_->setInsertPolicy(QComboBox::NoInsert);
    Label(this, IDS_LOGON_SYSTEM, system_, {4, 43, 71, 8});
    Place(this, system_, kSystemCombo, {80, 40, 84, 12});
    Label(this, IDS_LOGON_USER, userName_, {4, 65, 71, 8});
    Place(this, userName_, kUserNameEdit, {80, 61, 84, 14});
    password_->setEchoMode(QLineEdit::Password);
    Label(this, IDS_LOGON_PASSWORD, password_, {4, 88, 71, 8});
    Place(this, password_, kPasswordEdit, {80, 85, 84, 14});
    Label(this, IDS_LOGON_AUTHENTICATION, authentication_, {4, 109, 71, 8});
    Place(this, authentication_, kAuthenticationCombo, {80, 107, 84, 12});
    // Sized to the template's 166 by 122 dialog units before the layout helper is initialized.
    resize(DialogUnitsToPixels(this, {0, 0, 166, 122}).size());
    layout_.EnableSizeGrip(false);
    layout_.OnInitDialog();
}

int AddSortedUnlessListed(QComboBox* combo, const QString& text)
{
    // MatchFixedString matches the whole text ignoring case, so "Alpha" finds "alpha" and its
    // index is returned.
    if (const int listed = combo->findText(text, Qt::MatchFixedString); listed >= 0)
        return listed;
    int at = 0;
    // Skips the entries that sort at or before the text, ignoring case. For example, with entries
    // "alpha" and "Gamma", "beta" stops at index 1 and is inserted there.
    while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    combo->insertItem(at, text);
    return at;
}

} // namespace vaultpick

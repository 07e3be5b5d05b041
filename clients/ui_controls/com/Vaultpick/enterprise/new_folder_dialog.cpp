/*
 * Builds and runs a fixed-size modal Qt dialog that asks for a folder name, laid out in dialog
 * units through Place, and keeps the accepted text in name_. The edit starts with the held name,
 * and OK copies the typed text back only when it can be read, so Cancel leaves name_ as it was.
 */
#include "new_folder_dialog.h"

#include "template_window.h"

#include "forms/dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vaultpick
{
namespace
{
constexpr UINT IDS_NO_FOLDER_NAME = 4103;
// The window's texts: caption, label, OK, Cancel.
constexpr UINT IDS_NEW_FOLDER_CAPTION = 20800;
constexpr UINT IDS_NEW_FOLDER_NAME = 20801;
constexpr UINT IDS_NEW_FOLDER_OK = 20802;
constexpr UINT IDS_NEW_FOLDER_CANCEL = 20803;
} // namespace

int CNewFolderDialog::DoModal(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("newFolderDialog"));
    dialog.setWindowTitle(ResourceText(IDS_NEW_FOLDER_CAPTION));
    auto* label = new QLabel(ResourceText(IDS_NEW_FOLDER_NAME), &dialog);
    auto* edit = new QLineEdit(QString::fromStdU16String(name_), &dialog);
    label->setBuddy(edit);
    auto* ok = new QPushButton(ResourceText(IDS_NEW_FOLDER_OK), &dialog);
    auto* cancel = new QPushButton(ResourceText(IDS_NEW_FOLDER_CANCEL), &dialog);
    ok->setDefault(true);
    Place(&dialog, label, 0, {4, 6, 39, 8});
    Place(&dialog, edit, kNewFolderNameEdit, {47, 4, 174, 14});
    Place(&dialog, ok, 1, {116, 28, 50, 14});
    Place(&dialog, cancel, 2, {171, 28, 50, 14});
    dialog.setFixedSize(DialogUnitsToPixels(&dialog, {0, 0, 225, 50}).size());

    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.done(2); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        std::u16string typed;
        // A false result shows the message and leaves the dialog open, with name_ untouched.
        if (!GetWindowTextAsString(edit, typed)) {
            forms::MsgBox(ResourceText(IDS_NO_FOLDER_NAME), forms::msg::Information, dialog.windowTitle());
            return;
        }
        name_ = typed;
        dialog.done(1);
    });
    const int result = dialog.exec();
    // Closing by Escape or the title bar makes exec return 0, which maps to 2 like Cancel.
    return result == 1 ? 1 : 2;
}

} // namespace vaultpick

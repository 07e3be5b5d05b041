/*
 * Reads every text the program shows from a read-only texts database, in the language held in
 * linguaVideo. OpenDb opens the database and keeps the TestiVideo and Messaggi tables open on
 * their primary-key index. It must therefore run before Traduzioni, Mese, GetMessage, SendMessage
 * or loadFluidiArchiviati, which all seek or query through those handles. Traduzioni positions
 * TestiVideo on the window's row, then lets translateControl copy, control by control, the field
 * named by the control's key into its caption, tag or tooltip. Product descriptions come from a
 * second connection that each call opens for itself.
 */
#include "core/clsTraduzioni.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "dao/dao.h"
#include "forms/control.h"
#include "forms/dialogs.h"
#include "forms/form.h"

#include <QComboBox>
#include <QListWidget>

namespace
{

// The month names sit in their own row of the window-text table.
const QString kMonthRow = QStringLiteral("tabMesi");

// An empty key never matches; otherwise the field name must match exactly, case included, because
// EsisteCampo compares names as they are.
bool hasOwnField(const clsUtilities& utilities, const dao::Recordset& row, const QString& key)
{
    return !key.isEmpty() && utilities.EsisteCampo(row, key);
}

// Which property holds a control's key and which one receives its text, by control kind.
void translateControl(const clsUtilities& utilities, const dao::Recordset& row, forms::Control& control)
{
    using forms::ControlKind;
    // Reads from whatever row the recordset is on, so the caller must already have sought the
    // window's row.
    auto text = [&](const QString& key) { return utilities.getField(row, key); };

    // Label and check box keep their key in DataField. A picture box receives its text in Tag.
    // Frame, option button and menu item keep their key in Tag. Any other kind keeps its design
    // text.
    switch (control.Kind()) {
    case ControlKind::Label:
    case ControlKind::CheckBox:
        if (hasOwnField(utilities, row, control.DataField))
            control.SetCaption(text(control.DataField));
        break;
    case ControlKind::PictureBox:
        if (hasOwnField(utilities, row, control.DataField))
            control.Tag = text(control.DataField);
        break;
    case ControlKind::Frame:
    case ControlKind::OptionButton:
    case ControlKind::MenuItem:
        if (hasOwnField(utilities, row, control.Tag))
            control.SetCaption(text(control.Tag));
        break;
    case ControlKind::CommandButton: {
        // A button with a one-letter caption is an icon button: only its tooltip changes.
        QString key = control.Tag;
        // A non-empty tooltip is itself the key: the tooltip is replaced, and that same key then
        // also feeds the caption. Without a tooltip, Tag is the key.
        if (!control.ToolTipText().isEmpty()) {
            key = control.ToolTipText();
            if (hasOwnField(utilities, row, key))
                control.SetToolTipText(text(key));
        }
        // A one-character caption such as "X" stays as it is; a caption of two or more characters
        // is replaced.
        if (control.Caption().size() > 1 && hasOwnField(utilities, row, key))
            control.SetCaption(text(key));
        break;
    }
    default:
        break;
    }
}

} // namespace

clsTraduzioni::clsTraduzioni() = default;

clsTraduzioni::~clsTraduzioni() = default;

QString clsTraduzioni::ApplicationTitle()
{
    return QStringLiteral("Tesmo");
}

QString clsTraduzioni::databasePath() const
{
    return AppPath(path, QStringLiteral("\\Archivi\\Testi.mdb"));
}

void clsTraduzioni::OpenDb()
{
    // The key values of each Seek below follow the index columns: language then window name for
    // TestiVideo, and code then language for Messaggi.
    db_ = dao::OpenDatabase(databasePath(), ";pwd=" + AppSettings::TextsPassword(), dao::Access::ReadOnly);
    testiVideo_ = db_->OpenTable(QStringLiteral("TestiVideo"));
    testiVideo_->SetIndex(QStringLiteral("Primarykey"));
    messaggi_ = db_->OpenTable(QStringLiteral("Messaggi"));
    messaggi_->SetIndex(QStringLiteral("Primarykey"));
}

bool clsTraduzioni::Traduzioni(forms::Form& window)
{
    testiVideo_->Seek(QStringLiteral("="), {linguaVideo, window.Name()});
    if (testiVideo_->NoMatch()) {
        forms::Beep();
        return false;
    }
    // The catch is per control, so a control lacking a property does not stop the rest from being
    // translated.
    for (forms::Control* control : window.Controls()) {
        try {
            translateControl(utilities_, *testiVideo_, *control);
        } catch (const forms::PropertyError&) {
            // A control without the property keeps its design text.
        }
    }
    // The window title is the row's field d120, read without the per-control existence check.
    window.SetCaption(utilities_.getField(*testiVideo_, QStringLiteral("d120")));
    return true;
}

QString clsTraduzioni::GetMessage(const QString& code)
{
    messaggi_->Seek(QStringLiteral("="), {code, linguaVideo});
    // Never fails: an unknown code still yields text that can go in a message box.
    if (messaggi_->NoMatch())
        return code + QStringLiteral(": Error code not found");
    return utilities_.getField(*messaggi_, QStringLiteral("Messaggio"));
}

QString clsTraduzioni::GetMessage(const QString& code, qint64 count)
{
    // For code "E12" and a count of 1, the row "E12.1" is tried first. A count of 0 or 3, or a
    // missing "E12.1", falls back to "E12".
    if (count == 1) {
        messaggi_->Seek(QStringLiteral("="), {code + QStringLiteral(".1"), linguaVideo});
        if (!messaggi_->NoMatch())
            return utilities_.getField(*messaggi_, QStringLiteral("Messaggio"));
    }
    return GetMessage(code);
}

int16_t clsTraduzioni::SendMessage(const QString& code, int16_t style)
{
    return SendMessage(code, style, QString());
}

int16_t clsTraduzioni::SendMessage(const QString& code, int16_t style, const QString& subject)
{
    // For code "E12" the title reads "Tesmo: Message: E12".
    const QString title = ApplicationTitle() + QStringLiteral(": Message: ") + code;
    QString prompt = GetMessage(code);
    if (!subject.isEmpty())
        prompt += QStringLiteral("\n\n") + subject;
    // The button value from MsgBox is narrowed to the int16_t return type.
    return static_cast<int16_t>(forms::MsgBox(prompt, style, title));
}

QString clsTraduzioni::Mese(int16_t i)
{
    if (i <= 0)
        return {};
    // Fields are numbered from d0, so month 3 is read from field d2 of the month row.
    testiVideo_->Seek(QStringLiteral("="), {linguaVideo, kMonthRow});
    return utilities_.getField(*testiVideo_, QStringLiteral("d%1").arg(i - 1));
}

bool clsTraduzioni::getDescrizioneAccessorio(const QString& code, QString& standard, QString& reduced)
{
    // Opens its own connection with the product-texts password on every call rather than using
    // db_, and closes the table before returning.
    auto db = dao::OpenDatabase(databasePath(), ";pwd=" + AppSettings::ProductTextsPassword(),
                                dao::Access::ReadOnly);
    auto products = db->OpenTable(QStringLiteral("Prodotti"));
    products->SetIndex(QStringLiteral("Primarykey"));
    products->Seek(QStringLiteral("="), {code, linguaVideo});
    const bool found = !products->NoMatch();
    if (found) {
        standard = utilities_.getField(*products, QStringLiteral("DescrizioneSTD"));
        reduced = utilities_.getField(*products, QStringLiteral("DescrizioneRidotta"));
    } else {
        // With no row, the code itself is returned as both descriptions, so callers always have
        // text to show.
        standard = code;
        reduced = code;
    }
    products->Close();
    return found;
}

void clsTraduzioni::loadFluidiArchiviati(forms::Control& list)
{
    // Rows come in the order of the codice column, not of the names.
    auto fluids = db_->OpenRecordset(
        QStringLiteral("SELECT Fluido FROM Fluidi WHERE Lingua = ? ORDER BY codice"), {linguaVideo});
    QStringList names;
    for (; !fluids->EOF_(); fluids->MoveNext())
        names << utilities_.getField(*fluids, QStringLiteral("Fluido"));
    fluids->Close();

    // The names are read before the widget is checked, so a control of another kind throws only
    // after the query has run, and its contents are left unchanged.
    if (auto* combo = qobject_cast<QComboBox*>(list.widget())) {
        combo->clear();
        combo->addItems(names);
    } else if (auto* listWidget = qobject_cast<QListWidget*>(list.widget())) {
        listWidget->clear();
        listWidget->addItems(names);
    } else {
        throw forms::PropertyError("the fluid list needs a list or combo box");
    }
}

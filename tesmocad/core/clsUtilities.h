// Stateless helpers shared by the whole program: recordset fields as text with fixed
// defaults, numbers typed into text boxes and grid cells, existence tests, list and grid
// helpers, text helpers, a cubic fit, a colour gradient and the rescaling of a window to
// the screen. One global instance lives from start-up to the end; classes may keep their
// own, every instance behaves the same.
//
// "The user's regional format" is QLocale(): the system locale unless the program has
// set another default with QLocale::setDefault.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>

namespace dao
{
class Database;
class Recordset;
} // namespace dao

namespace forms
{
class Control;
class Form;
} // namespace forms

// Opens an address in the user's web browser. The program installs none: the default
// hands the address to the desktop (QDesktopServices); tests install their own.
class UrlOpener
{
  public:
    virtual ~UrlOpener() = default;
    virtual void Open(const QUrl& url) = 0;
};

class clsUtilities
{
  public:
    // The larger or smaller of two values; on equality both return the second. QVariant
    // values compare as the variant comparison does (numbers as numbers, texts as texts,
    // case-sensitive); values that cannot be ordered return the second too.
    template <typename T> T Minimo(const T& a, const T& b) const { return a < b ? a : b; }
    template <typename T> T Massimo(const T& a, const T& b) const { return b < a ? a : b; }
    QVariant Minimo(const QVariant& a, const QVariant& b) const;
    QVariant Massimo(const QVariant& a, const QVariant& b) const;

    // True for an empty reference and for an object without a `Name` (a field or an
    // accessor): the test the program applies to its model objects (layers, rooms,
    // units, networks), which all carry a public `Name`.
    template <typename T> bool isNothing(const T* object) const
    {
        if constexpr (
            requires { object->Name; } || requires { object->Name(); })
            return object == nullptr;
        else
            return true;
    }
    template <typename T> bool isNothing(const std::shared_ptr<T>& object) const
    {
        return isNothing(object.get());
    }
    template <typename T> bool isNothing(const std::unique_ptr<T>& object) const
    {
        return isNothing(object.get());
    }
    bool isNothing(std::nullptr_t) const { return true; }

    // Upper-cases `text` in place; true when it then holds only "A"-"Z" and "0"-"9"
    // (an empty text too).
    bool analizzaStringa(QString& text) const;

    // Stretches the window and moves and stretches its controls to fit the screen less
    // `w` and `h` twips (negative values add to the screen). Rules per control kind and
    // the marks "noRedim", "Repose", "noStretch" and "scrTolleranza" are in
    // clsUtilities_rescale.cpp. Throws std::invalid_argument for a window of width or
    // height 0; after that nothing is reported: a property a control lacks, or a scaled
    // value outside the 16-bit range, leaves that one property as it was.
    void adeguaControlli(forms::Form& form, float w, float h) const;

    // The number in a text box (the control's Text) by the locale's rules, 0 when the
    // text is not a number or the control has no text. Never throws.
    float getValue(const forms::Control& control) const;
    // The same for the cell at row r, column c of a grid. A cell outside the grid is
    // std::out_of_range; a control that is not a grid is forms::PropertyError.
    float getValueMatrix(const forms::Control& grid, int16_t r, int16_t c) const;

    // One field of the current record as text. Never throws:
    //  - Null: "0" for Boolean and numeric fields (type codes 1..7), "" for the others;
    //  - Boolean: "-1" for True, "0" for False;
    //  - numbers and dates in the user's regional format, without group separators
    //    (Single and Double in fixed form with the fewest digits that read back as the same
    //    number of their type, never an exponent; Currency to its four places; a date with a
    //    time of day carries the short time too);
    //  - a field the recordset lacks gives "0"; no current record behaves as Null.
    QString getField(const dao::Recordset& rs, const QString& name) const;

    // Coefficients of y = a x^3 + b x^2 + c x + d through four points, in double
    // precision. The abscissae must be distinct: otherwise a divisor is zero, the result
    // is false and a, b, c, d are left as they were.
    bool cubica(const std::array<float, 4>& x, const std::array<float, 4>& y, double& a, double& b, double& c,
                double& d) const;

    // Finds `value` among the entries of a list or combo box, both upper-cased and
    // trimmed. `index` becomes the first matching entry, or -1 with a false result.
    // A control that is neither is forms::PropertyError.
    bool cercadato(const forms::Control& list, const QString& value, int16_t& index) const;

    // Selects row r of a grid from the first to the last column, highlighted even
    // without focus, and makes (r, 0) current. Rows 0 and 1 (headings) are never
    // selected: r <= 1 changes nothing. A row below the grid is std::out_of_range.
    void SetRiga(forms::Control& grid, int16_t r) const;

    // Whether the window has a control of that name (upper-cased and trimmed).
    bool esisteOggetto(const forms::Form& form, const QString& name) const;
    // Whether the database has a table or view of that name (case ignored; system tables
    // count).
    bool esisteTabella(const dao::Database& db, const QString& name) const;
    // Whether the recordset has a field of exactly that name (case-sensitive).
    bool EsisteCampo(const dao::Recordset& rs, const QString& name) const;
    // Whether `path` is a file that can be opened for reading. Folders give false.
    bool EsisteFile(const QString& path) const;

    // Opens the address in a web browser window. `flag` changes nothing.
    void Browser(const QString& address, bool flag) const;
    // Installs the opener Browser uses; nullptr restores the desktop one. The caller
    // keeps ownership.
    static void SetUrlOpener(UrlOpener* opener);

    // Paints a vertical-stripe gradient from blue-grey to light blue over the whole
    // picture box and makes it the box's picture.
    void Dither(forms::Control& pictureBox) const;

    // Empties the collection and the caller's reference to it. The collection is emptied
    // itself, so that other holders of it see it empty too.
    template <typename Collection> void delCollection(std::shared_ptr<Collection>& collection) const
    {
        if (collection)
            collection->clear();
        collection.reset();
    }
    template <typename Collection> void delCollection(std::unique_ptr<Collection>& collection) const
    {
        collection.reset();
    }

    // Replaces `find` by `replacement`, searching again from the start after each
    // replacement, so that occurrences the replacement forms with its neighbours are
    // replaced too. An empty `find` leaves the text as it is; when `replacement` holds
    // `find`, each occurrence of the original text is replaced once (searching again
    // would never end).
    QString convertiTesto(const QString& text, const QString& find, const QString& replacement) const;
};

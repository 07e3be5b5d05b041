/*
 * Builds a project folder on disk for the import tests. It holds a new database with six source
 * tables, two projects with their layer, room, terminal and unit rows, and one room drawing file
 * for each entry of kSourceLayers. The constructor works in a fixed order: it makes the folder,
 * creates or empties the database file, opens it, creates the tables, fills them and then writes
 * the drawing files. The rows come from kSourceLayers and kSourceTerminals, so tests can check
 * imported data against those same arrays. CountRows opens its own connection, so it can also
 * count rows in a copy made by CopyDatabaseTo.
 */
#include "source_folder.h"

#include "dao/dao.h"
#include "grvocx/grvocx.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace
{

using dao::DataType;

// Every table except Progetti starts with this key column, a Long named ID that the database
// numbers itself. Inserts that list their columns can therefore leave it out.
dao::FieldInfo autonumber()
{
    dao::FieldInfo f;
    f.name = QStringLiteral("ID");
    f.type = DataType::Long;
    f.autoIncrement = true;
    return f;
}

// Size defaults to 0, which the numeric and date columns keep. text() gives text columns 50
// characters.
dao::FieldInfo field(const char* name, DataType type, int size = 0)
{
    dao::FieldInfo f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

dao::FieldInfo text(const char* name)
{
    return field(name, DataType::Text, 50);
}

} // namespace

SourceFolder::SourceFolder(const QString& path) : path_(path)
{
    // The result is not checked. If the folder cannot be made, the file creation below fails with
    // the runtime_error instead.
    QDir().mkpath(path_);
    // Opening for writing truncates any file already at this path, so a database left by an
    // earlier run starts empty again.
    QFile file(DatabasePath());
    if (!file.open(QIODevice::WriteOnly)) // an empty file is an empty database
        throw std::runtime_error("cannot create the source database");
    file.close();
    db_ = dao::OpenDatabase(DatabasePath());
    createTables();
    addProjects();
    for (const auto& layer : kSourceLayers)
        writeRoomFile(layer);
}

SourceFolder::~SourceFolder() = default;

QString SourceFolder::DatabasePath() const
{
    return path_ + QStringLiteral("/Progetti.mdb");
}

void SourceFolder::createTables()
{
    // Progetti has no autonumber, so addProjects inserts all five values in column order, without
    // a column list.
    db_->CreateTable(QStringLiteral("Progetti"),
                     {text("codProgetto"), field("Denominazione", DataType::Text, 100), text("Cliente"),
                      text("Progettista"), field("Data", DataType::Date)});
    // Scala and Potenza are the other program's own fields: the target has none.
    db_->CreateTable(QStringLiteral("Layers"),
                     {autonumber(), text("codProgetto"), text("codLayer"), text("Descrizione"),
                      field("UMSelected", DataType::Integer), field("ViewXMin", DataType::Double),
                      field("ViewYMin", DataType::Double), field("ViewXMax", DataType::Double),
                      field("ViewYMax", DataType::Double), field("Scala", DataType::Double)});
    db_->CreateTable(QStringLiteral("Terminali"),
                     {autonumber(), text("codProgetto"), text("codLayer"), text("IDTerminale"),
                      field("X", DataType::Single), field("Y", DataType::Single), text("IDLocale"),
                      text("Gruppo"), field("Potenza", DataType::Single)});
    db_->CreateTable(QStringLiteral("Uinterne"),
                     {autonumber(), text("codProgetto"), text("codLayer"), text("IdComponente"),
                      field("X", DataType::Single), field("Y", DataType::Single), text("Modello"),
                      field("Pf", DataType::Single), field("Pt", DataType::Single), text("DescFc")});
    db_->CreateTable(QStringLiteral("UEsterne"),
                     {autonumber(), text("codProgetto"), text("codLayer"), text("IDComponente"),
                      text("codUE"), field("X", DataType::Single), field("Y", DataType::Single),
                      field("SuperMaster", DataType::Integer)});
    db_->CreateTable(QStringLiteral("Locali"),
                     {autonumber(), text("codProgetto"), text("codLayer"), text("IDComponente"),
                      text("codLocale"), text("Descrizione"), field("sup", DataType::Single)});
}

void SourceFolder::addProjects()
{
    const QString code = QStringLiteral("VR01");
    // VR01 stores its Data as ISO text. AB07 below gets NULL for Data.
    db_->Execute(QStringLiteral("INSERT INTO Progetti VALUES (?, ?, ?, ?, ?)"),
                 {code, QStringLiteral("Villa Rossi"), QStringLiteral("Rossi"), QStringLiteral("Bianchi"),
                  QStringLiteral("2023-04-05T00:00:00")});
    db_->Execute(
        QStringLiteral("INSERT INTO Progetti VALUES (?, ?, ?, ?, NULL)"),
        {QStringLiteral("AB07"), QStringLiteral("Uffici"), QStringLiteral("Verdi"), QStringLiteral("Neri")});
    // This gives AB07 a Locali row on layer 'X', which has no Layers row, so AB07 has a room but
    // no layer.
    db_->Execute(QStringLiteral("INSERT INTO Locali (codProgetto, codLayer, IDComponente, codLocale) "
                                "VALUES ('AB07', 'X', 'R9', 'Ingresso')"));

    for (const auto& l : kSourceLayers) {
        // The ID is passed explicitly, so the Layers IDs are 5 and 7 as in kSourceLayers, not
        // numbers chosen by the database. Every layer gets Scala 1.5 and the description "Piano "
        // plus its code, e.g. "Piano PT".
        db_->Execute(QStringLiteral("INSERT INTO Layers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1.5)"),
                     {l.id, code, QString::fromLatin1(l.code),
                      QStringLiteral("Piano ") + QLatin1String(l.code), l.umSelected, l.viewXMin, l.viewYMin,
                      l.viewXMax, l.viewYMax});
        // Each layer gets one room whose IDComponente is roomId and whose codLocale is "L-" plus
        // the layer code, e.g. R-PT with L-PT.
        db_->Execute(QStringLiteral("INSERT INTO Locali (codProgetto, codLayer, IDComponente, codLocale, "
                                    "Descrizione, sup) VALUES (?, ?, ?, ?, 'Soggiorno', 24.5)"),
                     {code, QString::fromLatin1(l.code), QString::fromLatin1(l.roomId),
                      QStringLiteral("L-") + QLatin1String(l.code)});
    }
    for (const auto& t : kSourceTerminals) {
        // Every terminal gets IDLocale 'L-1', Gruppo 'G1' and Potenza 2.5. Layer, ID and position
        // come from kSourceTerminals.
        db_->Execute(
            QStringLiteral("INSERT INTO Terminali (codProgetto, codLayer, IDTerminale, X, Y, IDLocale, "
                           "Gruppo, Potenza) VALUES (?, ?, ?, ?, ?, 'L-1', 'G1', 2.5)"),
            {code, QString::fromLatin1(t.layer), QString::fromLatin1(t.id), t.x, t.y});
        // The fan-coil rows carry a place of their own, which must not move the unit.
        if (t.modello)
            db_->Execute(
                QStringLiteral("INSERT INTO Uinterne (codProgetto, codLayer, IdComponente, X, Y, Modello, "
                               "Pf, Pt, DescFc) VALUES (?, ?, ?, 999, 999, ?, 2.1, 3.5, 'Cassetta')"),
                {code, QString::fromLatin1(t.layer), QString::fromLatin1(t.id),
                 QString::fromLatin1(t.modello)});
    }
    // X, Y, Pf, Pt and DescFc of this row stay NULL.
    db_->Execute(QStringLiteral("INSERT INTO Uinterne (codProgetto, codLayer, IdComponente, Modello) "
                                "VALUES (?, 'P1', 'T1', 'OTHER LAYER')"),
                 {code});
    db_->Execute(QStringLiteral("INSERT INTO UEsterne (codProgetto, codLayer, IDComponente, codUE, X, Y, "
                                "SuperMaster) VALUES (?, 'PT', 'E77', 'SM1', 500, 50, 0)"),
                 {code});
}

// Writes the file path_/roomFile holding a single line from (0, 0) to (4, 0), added under the
// layer's roomId.
void SourceFolder::writeRoomFile(const SourceLayer& layer)
{
    grvocx::Grvocx engine;
    engine.SetCurrentLayer(5);
    engine.CreateLayerFile((path_ + '/' + QLatin1String(layer.roomFile)).toStdString(), 50);
    engine.AddLine(layer.roomId, 0, 0, 4, 0);
    engine.BindLayerFile("");
}

void SourceFolder::CopyDatabaseTo(const QString& path) const
{
    // The target path is bound as a parameter, not spliced into the SQL.
    db_->Execute(QStringLiteral("VACUUM INTO ?"), {path});
}

// The table name is placed into the SQL in double quotes, while the code is bound as a parameter.
int CountRows(const QString& databasePath, const QString& table, const QString& code)
{
    auto db = dao::OpenDatabase(databasePath);
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE codProgetto = ?").arg(table), {code});
    // COUNT(*) always yields one row, so the result is 0 when no row matches.
    return rs->Value(0).toInt();
}

// A project store with projects whose layers have rows in every layer table and drawing files,
// for the tests of the layer and project copies.
#pragma once

#include "core/tests/fixture.h"
#include "dao/dao.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

class CopyTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        db = dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
    }

    // The project row, with a use category (a Long column) and design values.
    void progetto(const QString& code)
    {
        db->Execute(
            QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione, Cliente, Data, Progettista, "
                           "codDestinazione, TeEstiva, Tipologia) VALUES (?, 'Office', 'ACME', "
                           "'2024-03-05T00:00:00', 'Rossi', 7, 31.5, 2)"),
            {code});
    }

    // A layer with a unit on a C-Bus and a t-LAN network, an outdoor unit, a room, a pipe, a
    // riser and a joint, and the files of its drawing file set (`senza` left out). Its ID.
    int layer(const QString& prj, const QString& code, const QStringList& senza = {})
    {
        db->Execute(QStringLiteral("INSERT INTO Layers (codProgetto, codLayer, Descrizione, UMSelected, "
                                   "ViewXMax, Altezza) VALUES (?, ?, 'Ground floor', 1, 120.5, 3)"),
                    {prj, code});
        const int id = db->OpenRecordset(QStringLiteral("SELECT last_insert_rowid()"))->Value(0).toInt();
        const QVariantList k{prj, code};
        db->Execute(
            QStringLiteral("INSERT INTO RetiCB (codProgetto, codLayer, IDGrafico, Name, Full_CB, NTerminali) "
                           "VALUES (?, ?, 'N1', 'C-Bus 1', 1, 2)"),
            k);
        db->Execute(
            QStringLiteral("INSERT INTO RetiTL (codProgetto, codLayer, IDGrafico, Name) VALUES (?, ?, 'T1', "
                           "'t-LAN 1')"),
            k);
        for (const char* unit : {"U1", "U2"})
            db->Execute(QStringLiteral(
                            "INSERT INTO UInterne (codProgetto, codLayer, IDComponente, IDCanBus, IDT_Lan, "
                            "X, Y, SuperMaster) VALUES (?, ?, ?, 'N1', 'T1', 1.5, 2.5, -1)"),
                        {prj, code, QString::fromLatin1(unit)});
        db->Execute(
            QStringLiteral("INSERT INTO UEsterne (codProgetto, codLayer, IDComponente, codUE) VALUES (?, ?, "
                           "'E1', 'SM1')"),
            k);
        db->Execute(
            QStringLiteral("INSERT INTO Locali (codProgetto, codLayer, IDComponente, codLocale, sup) VALUES "
                           "(?, ?, 'R1', 'L01', 24.5)"),
            k);
        db->Execute(QStringLiteral("INSERT INTO Pipe (codProgetto, CodLayer, X1, Y2) VALUES (?, ?, 1, 2)"),
                    k);
        db->Execute(
            QStringLiteral("INSERT INTO Climb (codProgetto, codLayer, linkedLayer) VALUES (?, ?, 'P9')"), k);
        db->Execute(
            QStringLiteral("INSERT INTO Giunti (codProgetto, codLayer, IDComponente) VALUES (?, ?, 'G1')"),
            k);
        for (const QString& suffix : suffissi())
            if (!senza.contains(suffix))
                for (const char* ext : {".dbf", ".ndx"})
                    scrivi(file(id, suffix, QString::fromLatin1(ext)),
                           QStringLiteral("%1%2%3").arg(id).arg(suffix, ext));
        return id;
    }

    static QStringList suffissi()
    {
        return {"_Blocchi", "_Etichette", "_Ut",    "_CBas",  "_TLan",  "_Loc",
                "_base",    "_Temp",      "_Temp1", "_Temp2", "_Wiring"};
    }

    QString file(int id, const QString& suffix, const QString& ext) const
    {
        return folder->File(
            QStringLiteral("Progetti/L%1%2%3").arg(id, 7, 10, QLatin1Char('0')).arg(suffix, ext));
    }

    static void scrivi(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(text.toUtf8());
    }

    static QByteArray leggi(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The files of the set of layer `id` that exist.
    QStringList fileDi(int id) const
    {
        return QDir(folder->File(QStringLiteral("Progetti")))
            .entryList({QStringLiteral("L%1_*").arg(id, 7, 10, QLatin1Char('0'))}, QDir::Files | QDir::Dirs);
    }

    int conta(const QString& table, const QString& where, const QVariantList& params)
    {
        return db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params)
            ->Value(0)
            .toInt();
    }

    // Every row of the table as text, without its ID: what a copy must reproduce.
    QStringList righe(const QString& table, const QString& where, const QVariantList& params)
    {
        QStringList out;
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY rowid").arg(table, where), params);
        for (; !rs->EOF_(); rs->MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs->FieldCount(); ++i)
                if (!rs->Field(i).autoIncrement)
                    values << rs->Field(i).name + QLatin1Char('=') + rs->Value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // The ID the next Layers row will get.
    int prossimoIdLayer()
    {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Layers'"));
        return rs->EOF_() ? 1 : rs->Value(0).toInt() + 1;
    }

    // Something in the way of a copy's file that cannot be removed: a folder holding a file.
    void blocca(int id, const QString& suffix)
    {
        const QString path = file(id, suffix, QStringLiteral(".dbf"));
        ASSERT_TRUE(QDir().mkpath(path));
        scrivi(path + QStringLiteral("/keep"), QStringLiteral("x"));
    }

    std::shared_ptr<dao::Database> db;
};

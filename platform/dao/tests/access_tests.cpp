// Opening a database only to read it: its bytes, its journal mode and the folder beside it
// stay as they were, and a write through it is refused.
#include "dao/dao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace
{

// Each test starts from one database file holding one table with one row, written by raw SQLite in
// a fresh temporary folder, so the layer under test has not yet touched it.
class AccessTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("source.mdb"));
        sqlite3* db = nullptr;
        // sqlite3_open creates the file when it is missing; the fixture fails at once if the file
        // or its row cannot be written.
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE Progetti (codProgetto TEXT(50) COLLATE NOCASE PRIMARY KEY);"
                               "INSERT INTO Progetti VALUES ('P1');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    // The whole file content, or an empty array when the file cannot be opened; it is compared
    // before and after a read to show no byte changed.
    QByteArray bytes() const
    {
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The plain files in the folder, so a journal, -wal or -shm file left by an open would show up
    // here.
    QStringList beside() const { return QDir(dir_.path()).entryList(QDir::Files); }

    QTemporaryDir dir_;
    QString path_;
};

TEST_F(AccessTest, ReadingLeavesTheFileAndItsFolderAsTheyWere)
{
    // A second round opens a file that a read-only open has already closed, so any change made on
    // open or close would show in one of the two rounds.
    for (int round = 0; round < 2; ++round) {
        const QByteArray before = bytes();
        {
            auto db = dao::OpenDatabase(path_, {}, dao::Access::ReadOnly);
            auto rs = db->OpenRecordset(QStringLiteral("SELECT codProgetto FROM Progetti"));
            ASSERT_FALSE(rs->EOF_());
            EXPECT_EQ(rs->Value(0).toString(), QStringLiteral("P1"));
            EXPECT_THROW(db->Execute(QStringLiteral("DELETE FROM Progetti")), dao::Error);
        }
        EXPECT_EQ(bytes(), before) << round;
        EXPECT_EQ(beside(), QStringList{QStringLiteral("source.mdb")}) << round;
    }
}

TEST_F(AccessTest, AReadOnlyFolderStillOpensForReading)
{
    // A database the program switched to write-ahead logging, in a folder it may not write.
    {
        dao::OpenDatabase(path_)->Execute(QStringLiteral("UPDATE Progetti SET codProgetto = 'P2'"));
    }
    // The side files are removed so the folder holds the database alone before it loses its write
    // permission.
    QFile::remove(path_ + QStringLiteral("-wal"));
    QFile::remove(path_ + QStringLiteral("-shm"));
    QFile(path_).setPermissions(QFileDevice::ReadOwner);
    // Readable and searchable but not writable: no journal or shared-memory file can be made
    // beside the database.
    QFile(dir_.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray before = bytes();
    {
        auto db = dao::OpenDatabase(path_, {}, dao::Access::ReadOnly);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT codProgetto FROM Progetti"));
        ASSERT_FALSE(rs->EOF_());
        EXPECT_EQ(rs->Value(0).toString(), QStringLiteral("P2"));
    }
    EXPECT_EQ(bytes(), before);
    // Write permission comes back so the temporary folder can be removed.
    QFile(dir_.path())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(AccessTest, AnEmptyFileHasNothingToReadAndStaysEmpty)
{
    // An empty file: the read-only open must throw, and the file must stay zero bytes long.
    QFile(path_).resize(0);
    EXPECT_THROW(dao::OpenDatabase(path_, {}, dao::Access::ReadOnly), dao::Error);
    EXPECT_EQ(QFileInfo(path_).size(), 0);
}

TEST_F(AccessTest, ANameWithUriCharactersIsAPlainPath)
{
    // The name holds characters that have a meaning in an SQLite URI; the open must take them as
    // part of the file name and find the copied table.
    const QString odd = dir_.filePath(QStringLiteral("a?mode=memory#b%20c.mdb"));
    ASSERT_TRUE(QFile::copy(path_, odd));
    auto db = dao::OpenDatabase(odd, {}, dao::Access::ReadOnly);
    EXPECT_TRUE(db->HasTable(QStringLiteral("Progetti")));
}

} // namespace

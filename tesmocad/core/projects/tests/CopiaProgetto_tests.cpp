// The project copy: every table with its codes, networks included, every file of every layer;
// all or nothing.
#include "core/layers/CopiaArchivio.h"
#include "core/layers/tests/copy_fixture.h"
#include "core/projects/CopiaProgetto.h"

#include <gtest/gtest.h>

namespace
{

// The copier is made anew on each call and kept in `copier`, so a test can read motivo() after a
// copy that failed.
class ProjectCopyTest : public CopyTest
{
  protected:
    // Works on the database and folder the fixture's layers were made in, so their files are found
    // where the copy expects them.
    CopiaProgetto::Esito copia(const QString& from, const QString& to)
    {
        copier = std::make_unique<CopiaProgetto>(*db, folder->Path());
        return copier->copia(from, to);
    }
    // The ID of layer `code` in project `prj`; Value(0) is read without a row check, so it is
    // asked only for layers the copy has just made.
    int idLayer(const QString& prj, const QString& code)
    {
        return db
            ->OpenRecordset(QStringLiteral("SELECT ID FROM Layers WHERE codProgetto = ? AND codLayer = ?"),
                            {prj, code})
            ->Value(0)
            .toInt();
    }
    std::unique_ptr<CopiaProgetto> copier;
};

TEST_F(ProjectCopyTest, CopiesEveryTableAndEveryLayerFile)
{
    progetto(QStringLiteral("100"));
    progetto(QStringLiteral("300"));
    const int p1 = layer(QStringLiteral("100"), QStringLiteral("P1"));
    const int p2 = layer(QStringLiteral("100"), QStringLiteral("P2"), {QStringLiteral("_base")});
    layer(QStringLiteral("300"), QStringLiteral("P1"));

    // The reason is streamed only when the assertion fails, to tell why the copy did not report
    // Copiato.
    ASSERT_EQ(copia(QStringLiteral("100"), QStringLiteral("200")), CopiaProgetto::Esito::Copiato)
        << copier->motivo().toStdString();

    // The project row with every column, the use category (a Long) among them.
    QStringList row = righe(QStringLiteral("Progetti"), QStringLiteral("codProgetto = '100'"), {});
    // righe renders each row as name=value text, so swapping "codProgetto=100" for
    // "codProgetto=200" turns the source row into the one the copy must have, column for column.
    row.replaceInStrings(QStringLiteral("codProgetto=100"), QStringLiteral("codProgetto=200"));
    EXPECT_EQ(righe(QStringLiteral("Progetti"), QStringLiteral("codProgetto = '200'"), {}), row);
    // The source row holds category 7, so the equality above also covers a Long column and does
    // not pass on two empty values.
    EXPECT_TRUE(row.front().contains(QStringLiteral("codDestinazione=7")));

    for (const char* table : CopiaArchivio::tabelleLayer()) {
        const QString t = QString::fromLatin1(table);
        QStringList original = righe(t, QStringLiteral("codProgetto = '100'"), {});
        original.replaceInStrings(QStringLiteral("codProgetto=100"), QStringLiteral("codProgetto=200"));
        // Both layers of project 100 give rows to each layer table; project 300's layer matches
        // neither filter.
        EXPECT_GE(original.size(), 2) << table; // both layers
        EXPECT_EQ(righe(t, QStringLiteral("codProgetto = '200'"), {}), original) << table;
    }

    const int q1 = idLayer(QStringLiteral("200"), QStringLiteral("P1"));
    const int q2 = idLayer(QStringLiteral("200"), QStringLiteral("P2"));
    // The copied layers get new IDs, which is why the files below are compared by pairing each old
    // ID with its new one.
    EXPECT_NE(q1, p1);
    EXPECT_NE(q2, p2);
    // Every suffix's .dbf and .ndx of each new layer must match its source byte for byte.
    for (const auto& [from, to] : {std::pair{p1, q1}, std::pair{p2, q2}})
        for (const QString& suffix : suffissi())
            for (const char* ext : {".dbf", ".ndx"})
                EXPECT_EQ(leggi(file(to, suffix, QString::fromLatin1(ext))),
                          leggi(file(from, suffix, QString::fromLatin1(ext))))
                    << to << suffix.toStdString() << ext;
    // The "_base" file given only to P2 is not among what is copied: the new layer has no such
    // .dbf.
    EXPECT_FALSE(QFile::exists(file(q2, QStringLiteral("_base"), QStringLiteral(".dbf"))));
}

TEST_F(ProjectCopyTest, RefusedCodesCopyNothing)
{
    progetto(QStringLiteral("100"));
    progetto(QStringLiteral("A1"));
    layer(QStringLiteral("100"), QStringLiteral("P1"));
    // Blank, padded, lower-case duplicate and the source's own code: each is refused with its own
    // reason.
    const struct {
        const char* code;
        CopiaProgetto::Esito esito;
    } cases[] = {
        {"", CopiaProgetto::Esito::CodiceVuoto},        {"  ", CopiaProgetto::Esito::CodiceVuoto},
        {"A1", CopiaProgetto::Esito::CodiceEsistente},  {"a1", CopiaProgetto::Esito::CodiceEsistente},
        {"100", CopiaProgetto::Esito::CodiceEsistente},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copia(QStringLiteral("100"), QString::fromLatin1(c.code)), c.esito) << c.code;
        // After every refusal the database still has its two projects and one layer, so a refusal
        // writes nothing.
        EXPECT_EQ(conta(QStringLiteral("Progetti"), QStringLiteral("1"), {}), 2) << c.code;
        EXPECT_EQ(conta(QStringLiteral("Layers"), QStringLiteral("1"), {}), 1) << c.code;
    }
}

TEST_F(ProjectCopyTest, AFailureMidwayLeavesNoRowAndNoFileAndSaysWhy)
{
    progetto(QStringLiteral("100"));
    layer(QStringLiteral("100"), QStringLiteral("P1"));
    layer(QStringLiteral("100"), QStringLiteral("P2"));
    // The ID the copy's first new layer will get, so next + 1 is the second one, whose _Blocchi
    // file is blocked.
    const int next = prossimoIdLayer();
    // The first layer's files are copied, the second layer's are in the way.
    blocca(next + 1, QStringLiteral("_Blocchi"));

    // The second layer's blocked file makes the whole copy fail with Errore and a reason.
    EXPECT_EQ(copia(QStringLiteral("100"), QStringLiteral("200")), CopiaProgetto::Esito::Errore);
    EXPECT_FALSE(copier->motivo().isEmpty());
    // No row of project 200 is left, neither in Progetti nor in any layer table.
    EXPECT_EQ(conta(QStringLiteral("Progetti"), QStringLiteral("codProgetto = '200'"), {}), 0);
    for (const char* table : CopiaArchivio::tabelleLayer())
        EXPECT_EQ(conta(QString::fromLatin1(table), QStringLiteral("codProgetto = '200'"), {}), 0) << table;
    // The first new layer's files, written before the failure, are removed as well; the message
    // lists any that remain.
    EXPECT_TRUE(fileDi(next).isEmpty()) << fileDi(next).join(' ').toStdString();
}

TEST_F(ProjectCopyTest, AProjectWithoutARowIsNotCopied)
{
    layer(QStringLiteral("100"), QStringLiteral("P1"));
    // A project known only by its layers has no Progetti row to copy: the copy fails and adds no
    // layer.
    EXPECT_EQ(copia(QStringLiteral("100"), QStringLiteral("200")), CopiaProgetto::Esito::Errore);
    EXPECT_EQ(conta(QStringLiteral("Layers"), QStringLiteral("codProgetto = '200'"), {}), 0);
}

} // namespace

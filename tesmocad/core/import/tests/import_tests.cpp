// The import played as a user would: Import project on the start page, a folder picked with
// the chooser, a project selected in the list and OK; then the project database and the
// layer files are read back.
#include "core/CopieInterrotte.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/import/ImportaProgetto.h"
#include "core/import/SceltaCartella.h"
#include "core/import/clsAggiornamentoDatabase.h"
#include "core/import/frmInport.h"
#include "core/modPrincipale.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"
#include "source_folder.h"
#include "testmain/child_process.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <unistd.h>

namespace
{

// The user at the folder chooser: each call takes the next answer; "" cancels.
class ScriptedChooser : public SceltaCartella
{
  public:
    ScriptedChooser() { ImpostaSceltaCartella(this); }
    ~ScriptedChooser() override { ImpostaSceltaCartella(nullptr); }
    QString Scegli(QWidget*, const QString&, const QString&) override
    {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<QString> answers;
};

// One drawing layer file read back through a fresh engine.
class LayerFile
{
  public:
    LayerFile(int layer, const QString& base)
    {
        engine.SetCurrentLayer(layer);
        engine.BindLayerFile(base.toStdString());
    }
    bool Has(const QString& id)
    {
        engine.SeekEntity("E" + id.toStdString());
        return engine.Found();
    }
    QString Get(const char* field) const { return QString::fromStdString(engine.GetField(field)); }

    grvocx::Grvocx engine;
};

QString layerBase(const QString& appFolder, qint64 id)
{
    return appFolder + QStringLiteral("Progetti/L%1").arg(id, 7, 10, QLatin1Char('0'));
}

class ImportTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        source = std::make_unique<SourceFolder>(sourceDir.path() + QStringLiteral("/Progetti"));
    }

    frmInport& apriImport()
    {
        frmStart& start = Windows::Get<frmStart>();
        start.Load();
        start.EseguiComando(3);
        frmInport* window = Windows::Existing<frmInport>();
        if (!window || !window->isVisible())
            throw std::runtime_error("Import project showed no import window");
        return *window;
    }
    static QListWidget& lista(frmInport& w)
    {
        return *static_cast<QListWidget*>(w(QStringLiteral("lstProject")).widget());
    }
    static QPushButton& pulsante(frmInport& w, const char* name, int index = -1)
    {
        return *static_cast<QPushButton*>(w(QString::fromLatin1(name), index).widget());
    }
    void scegliCartella(frmInport& w, const QString& folder)
    {
        chooser.answers.push_back(folder);
        pulsante(w, "cmdCartella").click();
    }
    static QStringList righe(frmInport& w)
    {
        QStringList rows;
        for (int i = 0; i < lista(w).count(); ++i)
            rows << lista(w).item(i)->text();
        return rows;
    }
    // The whole road: the window, the source folder, the project's row, OK.
    frmInport& importa(const QString& code = QStringLiteral("VR01"))
    {
        frmInport& w = apriImport();
        scegliCartella(w, source->Path());
        const auto found = lista(w).findItems(code + QStringLiteral("    "), Qt::MatchStartsWith);
        if (found.size() != 1)
            throw std::runtime_error("the project is not listed");
        lista(w).setCurrentItem(found.front());
        pulsante(w, "cmdOK", 0).click();
        return w;
    }

    QString target() const { return folder->File(QStringLiteral("Progetti/Progetti.mdb")); }
    std::shared_ptr<dao::Database> targetDb() const { return dao::OpenDatabase(target()); }
    QStringList projectFiles() const
    {
        // The database's own journal files come and go with its connections.
        QStringList files = QDir(folder->File(QStringLiteral("Progetti"))).entryList(QDir::Files, QDir::Name);
        files.removeIf([](const QString& f) {
            return f.endsWith(QLatin1String("-wal")) || f.endsWith(QLatin1String("-shm"));
        });
        return files;
    }
    // Rows of the imported project in every table the import writes.
    std::vector<int> importedRows() const
    {
        std::vector<int> counts;
        for (const char* table : {"Progetti", "Layers", "UInterne", "Locali"})
            counts.push_back(CountRows(target(), QString::fromLatin1(table), QStringLiteral("VR01")));
        return counts;
    }
    // The unit blocks on layer PT of the imported VR01, read back from its file.
    int blocchiInseritiPT() const
    {
        auto layer = targetDb()->OpenRecordset(
            QStringLiteral("SELECT ID FROM Layers WHERE codProgetto = 'VR01' AND codLayer = 'PT'"));
        LayerFile blocks(20, layerBase(folder->Path(), layer->Value(0).toLongLong()) +
                                 QStringLiteral("_Blocchi"));
        int inserts = 0;
        for (const auto& r : blocks.engine.layer(20)->records())
            inserts += !r.deleted && r.section == "E" && r.is(grvocx::kind::Insert);
        return inserts;
    }
    QString messaggio(const char* code) const { return traduzioni->GetMessage(QString::fromLatin1(code)); }
    // After an import that went through, the only message says that it is finished.
    bool soloAvvisoFinale()
    {
        return messages.Shown().size() == 1 && messages.Shown()[0].prompt.startsWith(messaggio("Avv12"));
    }

    QTemporaryDir sourceDir;
    std::unique_ptr<SourceFolder> source;
    ScriptedChooser chooser;
};

TEST_F(ImportTest, ImportRoadBringsLayersRoomFilesUnitsAndRooms)
{
    frmInport& w = apriImport();
    EXPECT_EQ(lista(w).count(), 0);
    EXPECT_FALSE(pulsante(w, "cmdOK", 0).isEnabled());
    scegliCartella(w, source->Path());
    ASSERT_EQ(righe(w),
              (QStringList{QStringLiteral("AB07    Uffici"), QStringLiteral("VR01    Villa Rossi")}));
    EXPECT_FALSE(pulsante(w, "cmdOK", 0).isEnabled()) << "OK before a project is selected";
    lista(w).setCurrentRow(1);
    EXPECT_TRUE(pulsante(w, "cmdOK", 0).isEnabled());
    pulsante(w, "cmdOK", 0).click();

    // A finished import says so, naming the project.
    ASSERT_EQ(messages.Shown().size(), 1u) << messages.Shown().front().prompt.toStdString();
    EXPECT_EQ(messages.Shown()[0].prompt, messaggio("Avv12") + QStringLiteral("\n\nVR01"));
    EXPECT_EQ(messages.Shown()[0].style, forms::msg::Information);
    EXPECT_FALSE(w.IsLoaded()) << "the window closes after the import";
    EXPECT_EQ(w(QStringLiteral("lbLayer")).Caption(), messaggio("Avv15") + QStringLiteral(" P1"));
    EXPECT_EQ(w.finestraGrvtemp().minX, -5);
    EXPECT_EQ(w.finestraGrvtemp().maxY, 25);
    // The drawing view showed that window (widened to the view's proportions).
    const grvocx::Box shown = w.finestraMostrata();
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.minX, -5 + 1e-9);
    EXPECT_GE(shown.maxY, 25 - 1e-9);
    EXPECT_LT(shown.maxX - shown.minX, 1000); // the layer's window, not a default one

    auto db = targetDb();
    auto project = db->OpenRecordset(QStringLiteral("SELECT * FROM Progetti WHERE codProgetto = 'VR01'"));
    ASSERT_FALSE(project->EOF_());
    EXPECT_EQ(project->Value("Denominazione").toString(), QStringLiteral("Villa Rossi"));
    EXPECT_EQ(project->Value("Progettista").toString(), QStringLiteral("Bianchi"));

    // Layers: the source codes and views under new IDs, the room files under the new IDs.
    auto layers =
        db->OpenRecordset(QStringLiteral("SELECT * FROM Layers WHERE codProgetto = 'VR01' ORDER BY ID"));
    std::map<QString, qint64> newIds;
    for (const auto& source : kSourceLayers) {
        SCOPED_TRACE(source.code);
        ASSERT_FALSE(layers->EOF_());
        const qint64 id = layers->Value("ID").toLongLong();
        newIds[QString::fromLatin1(source.code)] = id;
        EXPECT_NE(id, source.id);
        EXPECT_EQ(layers->Value("codLayer").toString(), QString::fromLatin1(source.code));
        EXPECT_EQ(layers->Value("UMSelected").toInt(), source.umSelected);
        EXPECT_EQ(layers->Value("ViewXMin").toDouble(), source.viewXMin);
        EXPECT_EQ(layers->Value("ViewYMin").toDouble(), source.viewYMin);
        EXPECT_EQ(layers->Value("ViewXMax").toDouble(), source.viewXMax);
        EXPECT_EQ(layers->Value("ViewYMax").toDouble(), source.viewYMax);
        LayerFile rooms(5, layerBase(folder->Path(), id) + QStringLiteral("_Loc"));
        EXPECT_TRUE(rooms.Has(QString::fromLatin1(source.roomId)));
        layers->MoveNext();
    }
    EXPECT_TRUE(layers->EOF_());

    // Units: each terminal an indoor unit, the outdoor unit a super master, in source order;
    // every block on the blocks layer of its new layer at the layer's scale.
    struct Expected {
        const char* layer;
        const char* block;
        double x, y;
        int superMaster;
        const char* modello; // nullptr: no fan-coil data
        double scale;
    };
    const Expected expected[] = {
        {"PT", "TI", 100, 200, -1, "FC-200", 100},
        {"PT", "TI", 300, 200, -1, nullptr, 100},
        {"PT", "TE", 500, 50, 1, nullptr, 100},
        {"P1", "TI", 10, 5, -1, "FC-400", 1},
    };
    auto units =
        db->OpenRecordset(QStringLiteral("SELECT * FROM UInterne WHERE codProgetto = 'VR01' ORDER BY ID"));
    for (const auto& e : expected) {
        SCOPED_TRACE(QStringLiteral("%1 at %2, %3").arg(e.block).arg(e.x).arg(e.y).toStdString());
        ASSERT_FALSE(units->EOF_());
        EXPECT_EQ(units->Value("codLayer").toString(), QString::fromLatin1(e.layer));
        EXPECT_EQ(units->Value("X").toDouble(), e.x);
        EXPECT_EQ(units->Value("Y").toDouble(), e.y);
        EXPECT_EQ(units->Value("SuperMaster").toInt(), e.superMaster);
        EXPECT_EQ(units->Value("Bit").toString(), QStringLiteral("000000"));
        EXPECT_EQ(units->Value("IDCanBus").toString(), QStringLiteral("-"));
        EXPECT_EQ(units->Value("IDT_Lan").toString(), QStringLiteral("-"));
        for (const char* field : {"Interface", "MyFatherAddress", "MyAddress"})
            EXPECT_EQ(units->Value(QString::fromLatin1(field)).toInt(), -1) << field;
        EXPECT_EQ(units->Value("Tipologia").toInt(), 1);
        for (const char* field : {"SV", "RE", "CTB", "SerialCard"})
            EXPECT_EQ(units->Value(QString::fromLatin1(field)).toInt(), 0) << field;
        if (e.modello) {
            EXPECT_EQ(units->Value("Modello").toString(), QString::fromLatin1(e.modello));
            EXPECT_FLOAT_EQ(units->Value("Pf").toFloat(), 2.1f);
            EXPECT_EQ(units->Value("DescFc").toString(), QStringLiteral("Cassetta"));
        } else {
            EXPECT_TRUE(units->Value("Modello").isNull());
        }
        if (QLatin1String(e.block) == QLatin1String("TI")) {
            EXPECT_EQ(units->Value("IDLocale").toString(), QStringLiteral("L-1"));
        }

        const QString id = units->Value("IDComponente").toString();
        LayerFile blocks(20, layerBase(folder->Path(), newIds[QString::fromLatin1(e.layer)]) +
                                 QStringLiteral("_Blocchi"));
        ASSERT_TRUE(blocks.Has(id)) << id.toStdString();
        EXPECT_EQ(blocks.Get("BLOCK"), QString::fromLatin1(e.block));
        EXPECT_EQ(blocks.Get("VX1").toDouble(), e.x);
        EXPECT_EQ(blocks.Get("VY1").toDouble(), e.y);
        EXPECT_EQ(blocks.Get("VX2").toDouble(), e.scale);
        units->MoveNext();
    }
    EXPECT_TRUE(units->EOF_());

    auto rooms =
        db->OpenRecordset(QStringLiteral("SELECT * FROM Locali WHERE codProgetto = 'VR01' ORDER BY ID"));
    for (const auto& source : kSourceLayers) {
        ASSERT_FALSE(rooms->EOF_());
        EXPECT_EQ(rooms->Value("codLayer").toString(), QString::fromLatin1(source.code));
        EXPECT_EQ(rooms->Value("IDComponente").toString(), QString::fromLatin1(source.roomId));
        EXPECT_FLOAT_EQ(rooms->Value("sup").toFloat(), 24.5f);
        rooms->MoveNext();
    }
    EXPECT_TRUE(rooms->EOF_());
    EXPECT_EQ(CountRows(target(), QStringLiteral("Locali"), QStringLiteral("AB07")), 0);
}

// The rows of other projects are never read again while the imported rows are written, and
// the source's rows are read once, not once per unit (the source has no index to find a
// unit's fan-coil data by): the work grows with the project imported, not with either database.
TEST_F(ImportTest, RowsAreReadAndWrittenInOnePass)
{
    auto db = targetDb(); // the import shares this connection, and so its counts
    for (const char* table : {"UInterne", "Locali", "Layers"})
        db->Execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO %1 (codProgetto, codLayer) SELECT 'ALTRO', 'L' || i FROM n")
                .arg(QLatin1String(table)));
    constexpr int kMoreUnits = 200; // on layer P1, each with fan-coil data
    const QString more =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
            .arg(kMoreUnits);
    source->db().Execute(more +
                         QStringLiteral("INSERT INTO Terminali (codProgetto, codLayer, IDTerminale, X, Y) "
                                        "SELECT 'VR01', 'P1', 'X' || i, i, 0 FROM n"));
    source->db().Execute(more +
                         QStringLiteral("INSERT INTO Uinterne (codProgetto, codLayer, IdComponente, Modello) "
                                        "SELECT 'VR01', 'P1', 'x' || i, 'FC-' || i FROM n"));
    auto sourceDb = dao::OpenDatabase(source->DatabasePath(), {}, dao::Access::ReadOnly); // the import's
    const dao::StatementCounts before = db->Counts();
    const dao::StatementCounts sourceBefore = sourceDb->Counts();
    importa();
    ASSERT_TRUE(soloAvvisoFinale());
    const dao::StatementCounts after = db->Counts();
    EXPECT_LT(after.rowsReturned - before.rowsReturned, 1000 + 5 * kMoreUnits);
    EXPECT_LT(after.fullScanSteps - before.fullScanSteps, 1000);
    EXPECT_LT(sourceDb->Counts().fullScanSteps - sourceBefore.fullScanSteps, 20 * kMoreUnits);
    EXPECT_EQ(importedRows(), (std::vector<int>{1, 2, 4 + kMoreUnits, 2}));
    // Each unit took its own terminal's fan-coil data, its code found without case.
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("SELECT count(*) FROM UInterne WHERE codProgetto = 'VR01' "
                                               "AND Modello = 'FC-' || CAST(X AS INTEGER)"))
                  ->Value(0),
              QVariant(kMoreUnits));
}

TEST_F(ImportTest, SecondImportOfTheSameCodeIsRefusedWithNothingWritten)
{
    importa();
    ASSERT_TRUE(soloAvvisoFinale());
    messages.Clear();
    const std::vector<int> rows = importedRows();
    const QStringList files = projectFiles();
    ASSERT_EQ(rows, (std::vector<int>{1, 2, 4, 2}));

    frmInport& w = importa();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, messaggio("Imp01"));
    EXPECT_EQ(messages.Shown()[0].style, forms::msg::OkOnly);
    EXPECT_EQ(messages.Shown()[0].title, clsTraduzioni::ApplicationTitle());
    EXPECT_EQ(importedRows(), rows);
    EXPECT_EQ(projectFiles(), files);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(ImportTest, FailureMidwayTakesBackRowsAndFiles)
{
    const QStringList files = projectFiles();
    // The rooms are read last: every layer's rows and files are written before the missing
    // table is met.
    source->db().Execute(QStringLiteral("ALTER TABLE Locali RENAME TO LocaliAltrove"));
    importa();

    ASSERT_EQ(messages.Shown().size(), 1u);
    const forms::testing::ShownMessage& shown = messages.Shown()[0];
    EXPECT_TRUE(shown.prompt.startsWith(messaggio("Imp03"))) << shown.prompt.toStdString();
    EXPECT_TRUE(shown.prompt.contains(QStringLiteral("Locali"))) << shown.prompt.toStdString();
    EXPECT_EQ(shown.style, forms::msg::Critical);
    EXPECT_EQ(importedRows(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(projectFiles(), files);

    // Nothing left half-way: once the source is whole, the same import goes through and
    // finds no stale drawing under the reused IDs.
    source->db().Execute(QStringLiteral("ALTER TABLE LocaliAltrove RENAME TO Locali"));
    messages.Clear();
    importa();
    EXPECT_TRUE(soloAvvisoFinale());
    EXPECT_EQ(importedRows(), (std::vector<int>{1, 2, 4, 2}));
    EXPECT_EQ(blocchiInseritiPT(), 3); // T1, T2 and UE1, each once
}

// An import whose drawing cannot be written is taken back whole, and nothing of its drawing
// stays with the engine: what the engine writes or lets go later (the import window's end) makes
// none of the files the import removed again.
TEST_F(ImportTest, ADrawingThatCannotBeWrittenIsNotWrittenBackOnceTakenBack)
{
    const QStringList files = projectFiles();
    grvocx::Grvocx engine;
    clsGRAVIK cad;
    cad.schema = &engine;
    clsAggiornamentoDatabase copier;
    ImportaProgetto import(source->Path(), folder->Path(), cad, copier);
    // Once a layer's sheet is open, a folder stands where its blocks are written (a file system
    // that is full for as long as the import runs).
    QStringList blocked;
    import.finestraVista = [&](double, double, double, double) {
        const QString file = QString::fromStdString(engine.layer(clsGRAVIK::oLayerBlocchi)->base().string()) +
                             QStringLiteral(".dbf");
    QFile::remove(file);
    QDir().mkpath(file);
    blocked << file;
};
EXPECT_EQ(import.Importa(QStringLiteral("VR01")), ImportaProgetto::Esito::Fallito);
ASSERT_FALSE(blocked.isEmpty());
for (const QString& file : blocked)
    QDir(file).removeRecursively();
EXPECT_NO_THROW(engine.Flush());
EXPECT_NO_THROW(engine.NewDrawing());
EXPECT_EQ(importedRows(), (std::vector<int>{0, 0, 0, 0}));
EXPECT_EQ(projectFiles(), files) << "a file the import removed is written again";
} // namespace

// The other program of the test below: imports VR01 from the source folder into the
// application folder that TESMOCAD_KILLED_IMPORT names ("application|source|n") and is killed
// (kill -9, by itself) at the n-th pause the import makes for window events, or once its rows
// are committed when n is "commesso".
TEST_F(ImportTest, ImportKilledMidway)
{
    const QStringList killed = qEnvironmentVariable("TESMOCAD_KILLED_IMPORT").split(QLatin1Char('|'));
    if (killed.size() != 3)
        GTEST_SKIP() << "the killed program of AKilledImportLeavesNoFileUnderALayersName";
    grvocx::Grvocx engine;
    clsGRAVIK cad;
    cad.schema = &engine;
    clsAggiornamentoDatabase copier;
    ImportaProgetto import(killed[1], killed[0], cad, copier);
    int pauses = 0;
    const int killAt = killed[2].toInt();
    import.eventiInSospeso = [&] { if (++pauses == killAt) std::raise(SIGKILL);
};
if (killed[2] == QLatin1String("commesso"))
    CopieInterrotte::osservaPassi([](const char* passo) {
        if (std::strcmp(passo, "commesso") == 0)
            std::raise(SIGKILL);
    });
import.Importa(QStringLiteral("VR01"));
ADD_FAILURE() << "the import ended after " << pauses << " pauses";
} // namespace

TEST_F(ImportTest, AKilledImportLeavesNoFileUnderALayersName)
{
    const QStringList files = projectFiles();
    // The first pause comes after the first layer's room file is copied; at the last, both
    // layers are drawn and the first one's files written.
    for (int killAt : {1, 6}) {
        SCOPED_TRACE(killAt);
        QProcess other;
        // Tied to this thread: it ends when the test dies before it is done.
        const pid_t self = getpid();
        other.setChildProcessModifier([self] { testmain::TieToParent(self); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESMOCAD_KILLED_IMPORT"), folder->Path() + QLatin1Char('|') +
                                                                         source->Path() + QLatin1Char('|') +
                                                                         QString::number(killAt));
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ImportTest.ImportKilledMidway")});
        ASSERT_TRUE(other.waitForFinished(120000));
        ASSERT_EQ(other.exitStatus(), QProcess::CrashExit) << "the import was not killed";

        // The rows went with the transaction, and no file carries the name of a layer.
        EXPECT_EQ(importedRows(), (std::vector<int>{0, 0, 0, 0}));
        QStringList now = projectFiles();
        now.removeIf([](const QString& f) { return f.contains(QLatin1String("~import")); });
        EXPECT_EQ(now, files);
        EXPECT_EQ(targetDb()->OpenRecordset(QStringLiteral("PRAGMA integrity_check"))->Value(0).toString(),
                  QStringLiteral("ok"));
    }

    // The same import then goes through under the same IDs, with nothing of the killed ones.
    importa();
    EXPECT_TRUE(soloAvvisoFinale());
    EXPECT_EQ(importedRows(), (std::vector<int>{1, 2, 4, 2}));
    for (const QString& f : projectFiles())
        EXPECT_FALSE(f.contains(QLatin1String("~import"))) << f.toStdString();
    EXPECT_EQ(blocchiInseritiPT(), 3); // T1, T2 and UE1, each once
}

// Killed once its rows are committed, before its files have their layers' names: the next start
// gives them their names, and the layers are there with their drawing.
TEST_F(ImportTest, AnImportKilledAfterItsCommitIsWholeAtTheNextStart)
{
    QProcess other;
    // Tied to this thread: it ends when the test dies before it is done.
    const pid_t self = getpid();
    other.setChildProcessModifier([self] { testmain::TieToParent(self); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESMOCAD_KILLED_IMPORT"),
                       folder->Path() + QLatin1Char('|') + source->Path() + QStringLiteral("|commesso"));
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ImportTest.ImportKilledMidway")});
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitStatus(), QProcess::CrashExit) << "the import was not killed";
    ASSERT_EQ(importedRows(), (std::vector<int>{1, 2, 4, 2})) << "the rows were committed";

    EXPECT_EQ(RiprendiCopieInterrotte(folder->File(QStringLiteral("Progetti")), *targetDb()), QStringList());
    for (const QString& f : projectFiles())
        EXPECT_FALSE(f.contains(QLatin1String("~import"))) << f.toStdString();
    EXPECT_EQ(blocchiInseritiPT(), 3); // T1, T2 and UE1, each once
}

TEST_F(ImportTest, ListingAndImportingLeaveTheSourceFilesByteForByte)
{
    // The other program's folder as it lies on disk, its database closed.
    QTemporaryDir lying;
    const QString folderPath = lying.path();
    source->CopyDatabaseTo(folderPath + QStringLiteral("/Progetti.mdb"));
    for (const QString& f :
         QDir(source->Path()).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.ndx")}))
        QFile::copy(source->Path() + '/' + f, folderPath + '/' + f);
    auto hashes = [&] {
        std::map<QString, QByteArray> h;
        for (const QString& f : QDir(folderPath).entryList(QDir::Files)) {
            if (f.endsWith(QLatin1String("-shm")) || f.endsWith(QLatin1String("-wal")))
                continue; // the lock files of a reader, should the source use a write-ahead log
            QFile file(folderPath + '/' + f);
            file.open(QIODevice::ReadOnly);
            h[f] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        }
        return h;
    };
    const auto before = hashes();
    ASSERT_GE(before.size(), 3u);

    frmInport& w = apriImport();
    scegliCartella(w, folderPath);
    ASSERT_EQ(lista(w).count(), 2);
    EXPECT_EQ(hashes(), before) << "listing the projects";
    lista(w).setCurrentRow(1);
    pulsante(w, "cmdOK", 0).click();
    EXPECT_TRUE(soloAvvisoFinale()) << messages.Shown().front().prompt.toStdString();
    EXPECT_EQ(importedRows(), (std::vector<int>{1, 2, 4, 2}));
    EXPECT_EQ(hashes(), before) << "importing a project";
}

TEST_F(ImportTest, WhatALayerOrAColumnCannotHoldIsRefusedBeforeWriting)
{
    const QStringList files = projectFiles();
    // One unit more than a layer holds, on layer PT.
    source->db().Execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                       "INSERT INTO Terminali (codProgetto, codLayer, IDTerminale, X, Y) SELECT 'VR01', "
                       "'PT', 'X' || i, i, 0 FROM n"));
    importa();
    ASSERT_EQ(messages.Shown().size(), 1u);
    const QString prompt = messages.Shown()[0].prompt;
    EXPECT_TRUE(prompt.startsWith(messaggio("Imp03"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("PT"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("2001"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("2000"))) << prompt.toStdString();
    EXPECT_EQ(importedRows(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(projectFiles(), files);

    // A project code longer than the column holds: refused, not cut to another project's code.
    const QString longCode = QStringLiteral("LONG") + QString(203, QLatin1Char('X'));
    source->db().Execute(
        QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES (?, 'Lungo')"), {longCode});
    messages.Clear();
    importa(longCode);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].prompt.contains(QStringLiteral("codProgetto")))
        << messages.Shown()[0].prompt.toStdString();
    EXPECT_EQ(CountRows(target(), QStringLiteral("Progetti"), longCode.left(50)), 0);
    EXPECT_EQ(projectFiles(), files);

    // A project name longer than its column: refused, not cut.
    source->db().Execute(
        QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES ('LN1', ?)"),
        {QString(101, QLatin1Char('n'))});
    messages.Clear();
    importa(QStringLiteral("LN1"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].prompt.contains(QStringLiteral("Denominazione")))
        << messages.Shown()[0].prompt.toStdString();
    EXPECT_TRUE(messages.Shown()[0].prompt.contains(QStringLiteral("101")))
        << messages.Shown()[0].prompt.toStdString();
    EXPECT_EQ(CountRows(target(), QStringLiteral("Progetti"), QStringLiteral("LN1")), 0);
    EXPECT_EQ(projectFiles(), files);

    // One that the column holds but the project window does not: refused too.
    for (const QString& code : {QStringLiteral("VR01ABCDEFG"), QString(50, QLatin1Char('V'))}) {
        SCOPED_TRACE(code.toStdString());
        source->db().Execute(
            QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES (?, 'Medio')"), {code});
        messages.Clear();
        importa(code);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].prompt.contains(messaggio("Imp15").arg(code, QStringLiteral("10"))))
            << messages.Shown()[0].prompt.toStdString();
        EXPECT_EQ(CountRows(target(), QStringLiteral("Progetti"), code), 0);
        EXPECT_EQ(projectFiles(), files);
    }
}

// Each reason an import fails for is told below Imp03 in the user's language with its values
// (a table, a column, a project, a file); the database's own words stay in the log. Every case
// and language starts from a fresh source folder.
TEST_F(ImportTest, FailureReasonsAreToldInTheUsersWords)
{
    const auto nextLayerFile = [this] {
        auto db = targetDb();
        qint64 next = db->OpenRecordset(QStringLiteral("SELECT coalesce(max(ID), 0) + 1 FROM Layers"))
                          ->Value(0)
                          .toLongLong();
        try {
            next = std::max(
                next, db
                          ->OpenRecordset(QStringLiteral(
                              "SELECT coalesce(max(seq), 0) + 1 FROM sqlite_sequence WHERE name = 'Layers'"))
                          ->Value(0)
                          .toLongLong());
        } catch (const dao::Error&) {
            // No autonumber used yet.
        }
        return layerBase(folder->Path(), next) + QStringLiteral("_Loc.dbf");
    };
    struct Case {
        const char* name;
        std::function<void()> beforeListing; // may be empty
        std::function<void()> afterListing;  // may be empty
        std::function<void()> undo;          // may be empty
        std::function<QStringList(int language)> words;
    };
    const auto fixed = [](QStringList italian, QStringList english) {
        return [=](int language) { return language == 0 ? italian : english; };
    };
    // A file put in the way once the rows are committed, before the files take their layers'
    // names (the step's observer takes no captures).
    static QString inTheWayLater;
    const auto inTheWayWords = [](const QString& path, int language) {
        const QString file = QDir::toNativeSeparators(path);
        return language == 0
                   ? QStringList{QStringLiteral("Il file ") + file + QStringLiteral(" esiste già"),
                                 QStringLiteral("Questi file non si sono potuti eliminare:\n") + file}
                   : QStringList{QStringLiteral("The file ") + file + QStringLiteral(" already exists"),
                                 QStringLiteral("These files could not be deleted:\n") + file};
    };
    const Case cases[] = {
        {"source table dropped",
         [this] { source->db().Execute(QStringLiteral("DROP TABLE UEsterne")); },
         {},
         {},
         fixed({QStringLiteral("La tabella UEsterne dell'archivio di origine manca")},
               {QStringLiteral("The table UEsterne of the source database is missing")})},
        {"source column dropped",
         [this] { source->db().Execute(QStringLiteral("ALTER TABLE Layers DROP COLUMN ViewXMin")); },
         {},
         {},
         fixed({QStringLiteral("Nell'archivio di origine manca il campo ViewXMin")},
               {QStringLiteral("The source database has no field ViewXMin")})},
        {"project deleted after listing",
         {},
         [this] { source->db().Execute(QStringLiteral("DELETE FROM Progetti WHERE codProgetto = 'VR01'")); },
         {},
         fixed({QStringLiteral("non contiene più il progetto VR01")},
               {QStringLiteral("no longer holds the project VR01")})},
        {"database removed after listing",
         {},
         [this] { QFile::remove(source->DatabasePath()); },
         {},
         [this](int language) {
             return QStringList{language == 0 ? QStringLiteral("non contiene più l'archivio Progetti.mdb")
                                              : QStringLiteral("no longer holds the Progetti.mdb database"),
                                QDir::toNativeSeparators(source->Path())};
         }},
        {"project database refuses the rows",
         [this] {
             targetDb()->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Locali BEGIN SELECT "
                                                "RAISE(ABORT, 'refused by trigger'); END"));
         },
         {},
         [this] { targetDb()->Execute(QStringLiteral("DROP TRIGGER refuse")); },
         fixed({QStringLiteral("Un archivio non si è potuto leggere o scrivere")},
               {QStringLiteral("A database could not be read or written")})},
        {"layer file in the way",
         [&] { ASSERT_TRUE(QDir().mkpath(nextLayerFile() + QStringLiteral("/kept"))); },
         {},
         [&] { QDir(nextLayerFile()).removeRecursively(); },
         [&](int language) { return inTheWayWords(nextLayerFile(), language); }},
        {"layer file in the way once the rows are in",
         {},
         [&] {
             inTheWayLater = nextLayerFile();
             CopieInterrotte::osservaPassi([](const char* passo) {
                 if (std::strcmp(passo, "commesso") == 0)
                     QDir().mkpath(inTheWayLater + QStringLiteral("/kept"));
             });
         },
         [&] {
             CopieInterrotte::osservaPassi(nullptr);
             QDir(inTheWayLater).removeRecursively();
         },
         [&](int language) { return inTheWayWords(inTheWayLater, language); }},
    };
    std::vector<std::unique_ptr<QTemporaryDir>> sources;
    for (const Case& c : cases)
        for (int language : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", language " << language);
            sources.push_back(std::make_unique<QTemporaryDir>());
            source = std::make_unique<SourceFolder>(sources.back()->path() + QStringLiteral("/Progetti"));
            traduzioni->linguaVideo = static_cast<int16_t>(language);
            const QStringList files = projectFiles();
            if (c.beforeListing)
                c.beforeListing();
            frmInport& w = apriImport();
            scegliCartella(w, source->Path());
            const auto found = lista(w).findItems(QStringLiteral("VR01    "), Qt::MatchStartsWith);
            ASSERT_EQ(found.size(), 1);
            lista(w).setCurrentItem(found.front());
            if (c.afterListing)
                c.afterListing();
            messages.Clear();
            pulsante(w, "cmdOK", 0).click();

            ASSERT_EQ(messages.Shown().size(), 1u);
            const QString prompt = messages.Shown()[0].prompt;
            EXPECT_TRUE(prompt.startsWith(messaggio("Imp03") + QStringLiteral("\n\n")))
                << prompt.toStdString();
            EXPECT_EQ(messages.Shown()[0].style, forms::msg::Critical);
            for (const QString& word : c.words(language))
                EXPECT_TRUE(prompt.contains(word))
                    << prompt.toStdString() << "\nlacks: " << word.toStdString();
            for (const char* technical : {"no such", "SQLITE", "SELECT", "FROM ", "trigger", "constraint"})
                EXPECT_FALSE(prompt.contains(QLatin1String(technical), Qt::CaseInsensitive))
                    << prompt.toStdString();
            EXPECT_EQ(importedRows(), (std::vector<int>{0, 0, 0, 0}));
            if (c.undo)
                c.undo();
            EXPECT_EQ(projectFiles(), files);
        }
    traduzioni->linguaVideo = 0;
}

TEST_F(ImportTest, ProjectWithoutLayersBringsItsRowAndRoomsOnly)
{
    const QStringList files = projectFiles();
    importa(QStringLiteral("AB07"));
    EXPECT_TRUE(soloAvvisoFinale());
    for (const auto& [table, rows] :
         {std::pair{"Progetti", 1}, {"Layers", 0}, {"UInterne", 0}, {"Locali", 1}})
        EXPECT_EQ(CountRows(target(), QString::fromLatin1(table), QStringLiteral("AB07")), rows) << table;
    EXPECT_EQ(projectFiles(), files);
}

// The import lets pending events through; a user closing the window meanwhile must neither
// stop it half-way nor pull the drawing engine from under it.
TEST_F(ImportTest, WindowStaysWhileTheImportRuns)
{
    frmInport& w = apriImport();
    scegliCartella(w, source->Path());
    lista(w).setCurrentRow(1);
    bool ran = false, okEnabled = true, exitEnabled = true, stillLoaded = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            okEnabled = pulsante(w, "cmdOK", 0).isEnabled();
            exitEnabled = pulsante(w, "cmdOK", 1).isEnabled();
            w.Unload();
            stillLoaded = w.IsLoaded();
        },
        Qt::QueuedConnection);
    pulsante(w, "cmdOK", 0).click();

    ASSERT_TRUE(ran) << "no events ran during the import";
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(exitEnabled);
    EXPECT_TRUE(stillLoaded);
    EXPECT_TRUE(soloAvvisoFinale());
    EXPECT_EQ(importedRows(), (std::vector<int>{1, 2, 4, 2}));
    EXPECT_FALSE(w.IsLoaded());
}

// Each folder the user may pick, chosen after a folder with projects: the list always shows
// the projects of the folder picked last.
TEST_F(ImportTest, FolderChoiceReplacesTheList)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> prepare;
        int rows;
        const char* message; // nullptr: none
    };
    const auto copyDatabase = [this](const QString& name) {
        return [this, name](const QString& folder) { source->CopyDatabaseTo(folder + '/' + name); };
    };
    const auto writeHeader = [](const QByteArray& signature) {
        return [signature](const QString& folder) {
            QFile file(folder + QStringLiteral("/Progetti.mdb"));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray("\x00\x01\x00\x00", 4) + signature + QByteArray(200, '\0'));
        };
    };
    const Case cases[] = {
        {"project database", copyDatabase(QStringLiteral("Progetti.mdb")), 2, nullptr},
        {"name in capitals", copyDatabase(QStringLiteral("PROGETTI.MDB")), 2, nullptr},
        {"no project database", [](const QString&) {}, 0, nullptr},
        {"Jet database", writeHeader("Standard Jet DB"), 0, "Imp02"},
        {"ACE database", writeHeader("Standard ACE DB"), 0, "Imp02"},
        {"not a database", writeHeader("just some text"), 0, "Imp04"},
    };
    frmInport& w = apriImport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir other;
        c.prepare(other.path());
        scegliCartella(w, source->Path());
        lista(w).setCurrentRow(0);
        messages.Clear();

        scegliCartella(w, other.path());
        EXPECT_EQ(w(QStringLiteral("txtPath")).Text(), QDir::toNativeSeparators(other.path()));
        EXPECT_EQ(lista(w).count(), c.rows);
        EXPECT_FALSE(pulsante(w, "cmdOK", 0).isEnabled());
        if (c.message) {
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_TRUE(messages.Shown()[0].prompt.startsWith(messaggio(c.message)));
        } else {
            EXPECT_TRUE(messages.Shown().empty());
        }
    }

    // A cancelled chooser changes nothing.
    scegliCartella(w, source->Path());
    scegliCartella(w, QString());
    EXPECT_EQ(lista(w).count(), 2);
    EXPECT_EQ(w(QStringLiteral("txtPath")).Text(), QDir::toNativeSeparators(source->Path()));
}

// Pictures for looking at them: the import window's drawing view with the imported layer at
// its saved window: the first layer while the import runs, the last one (P1) when the import
// says it is finished.
// Runs only when TESMOCAD_SCREENSHOTS names a folder (under xvfb-run with the xcb platform).
TEST_F(ImportTest, Screenshots)
{
    const QString cartella = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (cartella.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(cartella);

    // The message that ends the import is the moment to look at the window.
    class GrabOnMessage : public forms::MessageBoxes
    {
      public:
        int Show(const QString& prompt, int, const QString&) override
        {
            shown << prompt;
            if (window)
                window->grab().save(file);
            return forms::msg::Ok;
        }
        QWidget* window = nullptr;
        QString file;
        QStringList shown;
    } grabber;

    frmInport& w = apriImport();
    scegliCartella(w, source->Path());
    const auto found = lista(w).findItems(QStringLiteral("VR01    "), Qt::MatchStartsWith);
    ASSERT_EQ(found.size(), 1);
    lista(w).setCurrentItem(found.front());
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    w.grab().save(cartella + QStringLiteral("/import_prima.png"));

    grabber.window = &w;
    grabber.file = cartella + QStringLiteral("/import_layer_importato.png");
    forms::SetMessageBoxes(&grabber);
    // The first layer, PT, as the import lets events through after drawing it.
    QMetaObject::invokeMethod(
        qApp, [&] { w.grab().save(cartella + QStringLiteral("/import_layer_PT.png")); },
        Qt::QueuedConnection);
    pulsante(w, "cmdOK", 0).click();
    forms::SetMessageBoxes(&messages);
    ASSERT_EQ(grabber.shown.size(), 1);
    EXPECT_TRUE(grabber.shown.front().startsWith(messaggio("Avv12")));
}

} // namespace

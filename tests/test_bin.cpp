// The bin of deleted collections: deleting moves a collection whole, and
// restoring puts every file back byte for byte; the bin window over it.
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QStorageInfo>

#include "TestSupport.h"
#include "core/archive/Catalogue.h"
#include "core/archive/CompanionFiles.h"
#include "core/archive/RegularFile.h"
#include "core/history/CardHistory.h"
#include "core/history/CollectionBin.h"
#include "gui/catalogue/frmApriCatalogo.h"
#include "gui/catalogue/frmCestino.h"
#include "gui/widgets/FailureMessages.h"
#include "gui/widgets/PictureButton.h"

#include <sys/stat.h>

namespace {

TScheda card(const QString& name, const QString& attachment = {})
{
    TScheda s;
    s.ScriviCampo(Campo::Nome, name);
    s.ScriviCampo(Campo::Tipologia, QStringLiteral("Nave"));
    s.ScriviCampo(Campo::File01, attachment);
    return s;
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under `folder` but the bin, by its path there, with its bytes.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("Cestino/")))
            continue;
        QFile f(path);
        files[relative] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }
    return files;
}

// Navi: two cards, photos, a history with a kept photo, one attachment of its
// own and one it shares with Navi2, whose files must all stay.
void makeCollections(const QString& folder)
{
    const QString navi = folder + QStringLiteral("Navi.dbm");
    {
        QFile(navi).open(QIODevice::WriteOnly); // created as the catalogue creates it
        TArchivio a;
        a.ApriArchivio(navi);
        a.RegistraStoria(CardHistory::Kind::Saved);
        a.AccodaScheda(card(QStringLiteral("Vespucci"), QStringLiteral("manuale.pdf")));
        a.AccodaScheda(card(QStringLiteral("Bounty"), QStringLiteral("comune.pdf")));
        put(folder + QStringLiteral("Foto_Modellini/Navi_Foto_A_1.jpg"), QByteArray(5000, 'a'));
        put(folder + QStringLiteral("Foto_Modellini/Navi_Foto_B_2.jpg"), QByteArray(3000, 'b'));
        a.ScriviScheda(1, card(QStringLiteral("Vespucci 2"), QStringLiteral("manuale.pdf")));
        a.ChiudiArchivio();
    }
    writeRecords(folder + QStringLiteral("Navi2.dbm"), {card(QStringLiteral("Altro"), QStringLiteral("comune.pdf"))});
    put(folder + QStringLiteral("Foto_Modellini/Navi2_Foto_A_1.jpg"), QByteArray(100, 'c'));
    put(folder + QStringLiteral("Documenti_Allegati/manuale.pdf"), QByteArray(700, 'm'));
    put(folder + QStringLiteral("Documenti_Allegati/comune.pdf"), QByteArray(800, 'k'));
}

} // namespace

class TestBin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;
    std::unique_ptr<TWindowSet> windows;

    TfrmApriCatalogo* showOpen()
    {
        TWindowSet::handOver(windows->frmAvvio, windows->frmApriCatalogo);
        return windows->frmApriCatalogo;
    }

private slots:
    void init()
    {
        program = std::make_unique<TestProgram>();
        windows = std::make_unique<TWindowSet>();
        windows->onTerminate = [] {};
        makeCollections(program->folder());
    }
    void cleanup()
    {
        CollectionBin::setRenameRefused(false);
        windows.reset();
        program.reset();
    }

    void deleteThenRestore_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("renamed") << QStringLiteral("rename");
        QTest::newRow("rename refused: copied, checked, removed") << QStringLiteral("copy");
        QTest::newRow("bin on another file system") << QStringLiteral("elsewhere");
    }
    void deleteThenRestore()
    {
        QFETCH(QString, how);
        std::unique_ptr<QTemporaryDir> elsewhere;
        if (how == QLatin1String("copy"))
            CollectionBin::setRenameRefused(true);
        if (how == QLatin1String("elsewhere")) {
            elsewhere = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/miniarca-bin-XXXXXX"));
            struct stat a {};
            struct stat b {};
            if (!elsewhere->isValid() || stat("/dev/shm", &a) != 0
                || stat(QFile::encodeName(program->folder()).constData(), &b) != 0 || a.st_dev == b.st_dev)
                QSKIP("no second file system at /dev/shm");
            QVERIFY(QFile::link(elsewhere->path(), program->file(QStringLiteral("Cestino"))));
        }
        // The gallery's thumbnails are a cache: Navi's go, not into the bin,
        // and are made again once it is back.
        const QString naviThumbnail = QStringLiteral("Foto_Modellini/.miniature/Navi/A_1.jpg");
        const QString navi2Thumbnail = QStringLiteral("Foto_Modellini/.miniature/Navi2/A_1.jpg");
        put(program->file(naviThumbnail), QByteArray(50, 't'));
        put(program->file(navi2Thumbnail), QByteArray(60, 'u'));
        QMap<QString, QByteArray> before = filesOf(program->folder());
        QVERIFY(before.contains(QStringLiteral("Navi.dbm-history")));
        QVERIFY(before.remove(naviThumbnail) == 1);
        QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));

        // Gone: all of Navi. Left: Navi2's files and the attachment it names too.
        QStringList left = filesOf(program->folder()).keys();
        QCOMPARE(left, (QStringList{QStringLiteral("Documenti_Allegati/comune.pdf"), navi2Thumbnail,
                                    QStringLiteral("Foto_Modellini/Navi2_Foto_A_1.jpg"), QStringLiteral("Navi2.dbm")}));
        const std::vector<CollectionBin::TDeleted> binned = CollectionBin::list();
        QCOMPARE(binned.size(), size_t(1));
        QVERIFY(!QFileInfo::exists(binned[0].path + QStringLiteral("/Foto_Modellini/.miniature")));
        QCOMPARE(binned[0].name, QStringLiteral("Navi"));
        QCOMPARE(binned[0].cards, 2);
        QVERIFY(qAbs(binned[0].deleted.secsTo(QDateTime::currentDateTime())) < 60);

        QCOMPARE(CollectionBin::restore(binned[0], QStringLiteral("Navi")), CollectionBin::RestoreResult::Restored);
        QCOMPARE(filesOf(program->folder()), before);
        QVERIFY(CollectionBin::list().empty());
        // The history came back with it and still knows its photos.
        const auto versions = CardHistory::versions(program->file(QStringLiteral("Navi.dbm")), 1);
        QCOMPARE(versions.size(), size_t(2));
        QVERIFY(QFileInfo::exists(versions[0].photoA));
    }

    // A collection of the same name made since: the restore moves nothing,
    // then comes back under another name with every file renamed to it.
    void nameTakenOnRestore()
    {
        QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
        writeRecords(program->file(QStringLiteral("Navi.dbm")), {card(QStringLiteral("Nuova"))});
        const QMap<QString, QByteArray> now = filesOf(program->folder());
        const CollectionBin::TDeleted binned = CollectionBin::list().at(0);
        QCOMPARE(CollectionBin::restore(binned, QStringLiteral("Navi")), CollectionBin::RestoreResult::NameTaken);
        QCOMPARE(filesOf(program->folder()), now);

        QCOMPARE(CollectionBin::restore(binned, QStringLiteral("Navi vecchie")),
                 CollectionBin::RestoreResult::Restored);
        const QString path = program->file(QStringLiteral("Navi vecchie.dbm"));
        QCOMPARE(recordAt(path, 1).LeggiCampo(Campo::Nome), QStringLiteral("Vespucci 2"));
        QVERIFY(QFileInfo::exists(program->file(QStringLiteral("Foto_Modellini/Navi vecchie_Foto_A_1.jpg"))));
        QVERIFY(QFileInfo::exists(program->file(QStringLiteral("Foto_Modellini/Navi vecchie_Foto_B_2.jpg"))));
        QVERIFY(QFileInfo::exists(program->file(QStringLiteral("Documenti_Allegati/manuale.pdf"))));
        QCOMPARE(CardHistory::versions(path, 1).size(), size_t(2));
        QCOMPARE(recordAt(program->file(QStringLiteral("Navi.dbm")), 1).LeggiCampo(Campo::Nome),
                 QStringLiteral("Nuova"));
    }

    // A window that still held the deleted collection's path opens it, and
    // so makes its file again, empty: the collection comes back in its
    // place. Once a card is written there, the name is taken.
    void restoreOverTheEmptyFileAWindowMade_data()
    {
        QTest::addColumn<bool>("written");
        QTest::newRow("opened only") << false;
        QTest::newRow("a card written since") << true;
    }
    void restoreOverTheEmptyFileAWindowMade()
    {
        QFETCH(bool, written);
        QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
        const QString navi = program->file(QStringLiteral("Navi.dbm"));
        {
            TArchivio a;
            a.ApriArchivio(navi);
            if (written)
                a.AccodaScheda(card(QStringLiteral("Nuova")));
            a.ChiudiArchivio();
        }
        QVERIFY(QFileInfo::exists(navi));
        const CollectionBin::TDeleted binned = CollectionBin::list().at(0);
        const auto result = CollectionBin::restore(binned, QStringLiteral("Navi"));
        QCOMPARE(result, written ? CollectionBin::RestoreResult::NameTaken : CollectionBin::RestoreResult::Restored);
        QCOMPARE(recordAt(navi, 1).LeggiCampo(Campo::Nome),
                 written ? QStringLiteral("Nuova") : QStringLiteral("Vespucci 2"));
        QCOMPARE(CollectionBin::list().size(), size_t(written ? 1 : 0));
    }

    // A name the create window refuses can still come as a file: deleting it
    // takes only its own files. The files beside an archive are matched by
    // the names the program makes, so another collection "X.dbm-y" beside
    // "X.dbm" stays, with its own history and journal.
    void deletingTakesOnlyItsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("X.dbm-y") << QStringLiteral("Treni");
        QTest::newRow("..") << QStringLiteral("..");
        QTest::newRow(".") << QStringLiteral(".");
        QTest::newRow(".x") << QStringLiteral(".x");
    }
    void deletingTakesOnlyItsOwn()
    {
        QFETCH(QString, name);
        const QString archive = name + QStringLiteral(".dbm");
        const QStringList own = {archive, archive + QStringLiteral("-journal.2"),
                                 archive + QStringLiteral("-history.1"),
                                 archive + QStringLiteral("-history-photos/0a.jpg"),
                                 QStringLiteral("Foto_Modellini/") + name + QStringLiteral("_Foto_A_1.jpg")};
        writeRecords(program->file(archive), {card(QStringLiteral("Orient Express"))});
        for (qsizetype i = 1; i < own.size(); ++i)
            put(program->file(own[i]), own[i].toUtf8());
        const QString other = archive + QStringLiteral("-vecchia.dbm");
        writeRecords(program->file(other), {card(QStringLiteral("Settebello"))});
        // Its set-aside journal: opening it to read its attachment names
        // would act on a journal of its own.
        for (const QString& beside : {QStringLiteral("-history"), QStringLiteral("-journal.1"),
                                      QStringLiteral("-history.1"), QStringLiteral("-history-photos/0b.jpg")})
            put(program->file(other + beside), beside.toUtf8());
        put(program->file(QStringLiteral("Foto_Modellini/.miniature/Navi2/A_1.jpg")), QByteArray(60, 'u'));

        QMap<QString, QByteArray> before = filesOf(program->folder());
        QMap<QString, QByteArray> others = before;
        for (const QString& f : own)
            QVERIFY2(others.remove(f) == 1, qPrintable(f));
        QVERIFY(CollectionBin::moveToBin(name));
        QCOMPARE(filesOf(program->folder()).keys(), others.keys());
        QCOMPARE(filesOf(program->folder()), others);

        // Listed in the bin, also when its name begins with a dot; put back
        // under its own name only when an archive may have it.
        const std::vector<CollectionBin::TDeleted> binned = CollectionBin::list();
        QCOMPARE(binned.size(), size_t(1));
        QCOMPARE(binned[0].name, name);
        const bool usable = Catalogue::checkName(name) == Catalogue::NameCheck::Fine;
        QCOMPARE(CollectionBin::restore(binned[0], name),
                 usable ? CollectionBin::RestoreResult::Restored : CollectionBin::RestoreResult::NameRefused);
        if (usable) {
            QCOMPARE(filesOf(program->folder()), before);
            return;
        }
        QCOMPARE(filesOf(program->folder()), others);
        QCOMPARE(CollectionBin::restore(binned[0], QStringLiteral("Ripresi")), CollectionBin::RestoreResult::Restored);
        QMap<QString, QByteArray> restored = others;
        for (const QString& f : own)
            restored[QString(f)
                         .replace(name + QStringLiteral("_Foto"), QStringLiteral("Ripresi_Foto"))
                         .replace(archive, QStringLiteral("Ripresi.dbm"))] = before[f];
        QCOMPARE(filesOf(program->folder()), restored);
    }

    // An attachment field that is not a plain name (an archive may come from
    // anywhere) never takes another collection or a file outside the program
    // folder into the bin, nor out of the world when the bin is emptied.
    void attachmentPathsStayWhereTheyAre_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("target"); // what the field leads to, under the outer folder
        QTest::newRow("../x: another collection") << "../Navi2.dbm"
                                                  << "a/prog/Navi2.dbm";
        QTest::newRow("../../x: outside the program folder") << "../../fuori.txt"
                                                             << "a/fuori.txt";
        QTest::newRow("absolute path") << "@/fuori.txt"
                                       << "fuori.txt";
        QTest::newRow("..: the program folder") << ".."
                                                << "a/prog/Navi2.dbm";
    }
    void attachmentPathsStayWhereTheyAre()
    {
        QFETCH(QString, field);
        QFETCH(QString, target);
        QTemporaryDir outer;
        ProgramFolder::setOverride(outer.filePath(QStringLiteral("a/prog")));
        QVERIFY(QDir().mkpath(program->folder()));
        makeCollections(program->folder());
        put(outer.filePath(QStringLiteral("fuori.txt")), "fuori");
        put(outer.filePath(QStringLiteral("a/fuori.txt")), "fuori");
        field.replace(QLatin1Char('@'), outer.path());
        {
            TArchivio a;
            a.ApriArchivio(program->file(QStringLiteral("Navi.dbm")));
            a.AccodaScheda(card(QStringLiteral("Amerigo"), field));
            a.ChiudiArchivio();
        }
        const QString path = outer.filePath(target);
        const QByteArray bytes = bytesOf(path);
        QVERIFY(!bytes.isEmpty());

        QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
        QCOMPARE(bytesOf(path), bytes);
        const CollectionBin::TDeleted binned = CollectionBin::list().at(0);
        QVERIFY(!QFileInfo::exists(binned.path + QStringLiteral("/Documenti_Allegati/") + QFileInfo(path).fileName()));
        QVERIFY(CollectionBin::empty());
        QCOMPARE(bytesOf(path), bytes);
    }

    // An attachment of the same name added since the deletion is not the
    // collection's: the restore never replaces it. Other bytes refuse the
    // restore and move nothing; the same bytes need nothing done.
    void restoreKeepsAnAttachmentAddedSince_data()
    {
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<bool>("restored");
        QTest::newRow("other bytes: refused") << QByteArray("un altro manuale") << false;
        QTest::newRow("same bytes: restored") << QByteArray(700, 'm') << true;
    }
    void restoreKeepsAnAttachmentAddedSince()
    {
        QFETCH(QByteArray, added);
        QFETCH(bool, restored);
        QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
        const QString manual = program->file(QStringLiteral("Documenti_Allegati/manuale.pdf"));
        QVERIFY(!QFileInfo::exists(manual));
        put(manual, added);
        const QMap<QString, QByteArray> now = filesOf(program->folder());
        const CollectionBin::TDeleted binned = CollectionBin::list().at(0);
        TFailure failure;
        QCOMPARE(CollectionBin::restore(binned, QStringLiteral("Navi"), &failure),
                 restored ? CollectionBin::RestoreResult::Restored : CollectionBin::RestoreResult::AttachmentTaken);
        QCOMPARE(bytesOf(manual), added);
        if (restored) {
            QVERIFY(CollectionBin::list().empty());
            QCOMPARE(recordAt(program->file(QStringLiteral("Navi.dbm")), 1).LeggiCampo(Campo::File01),
                     QStringLiteral("manuale.pdf"));
            return;
        }
        QCOMPARE(failure.path, manual);
        QCOMPARE(filesOf(program->folder()), now);
        QCOMPARE(bytesOf(binned.path + QStringLiteral("/Documenti_Allegati/manuale.pdf")), QByteArray(700, 'm'));
    }

    // The window says why a collection stays in the bin, and asks for
    // another name when its own may not be an archive's.
    void binWindowRefusals()
    {
        QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
        put(program->file(QStringLiteral("Documenti_Allegati/manuale.pdf")), "un altro manuale");
        writeRecords(program->file(QStringLiteral(".Treni.dbm")), {card(QStringLiteral("Settebello"))});
        QVERIFY(CollectionBin::moveToBin(QStringLiteral(".Treni")));
        TfrmApriCatalogo* open = showOpen();
        QVERIFY(whileModal<TfrmCestino>(open, named<TPictureButton>(open, "cmdCestino"), [&](TfrmCestino* w) {
            auto* list = named<QListWidget>(w, "lstCestino");
            QCOMPARE(list->count(), 2);
            const int navi = list->item(0)->text().startsWith(QLatin1String("Navi\n")) ? 0 : 1;
            list->setCurrentRow(navi);
            QTest::mouseClick(named<TPictureButton>(w, "cmdRipristina"), Qt::LeftButton);
            QCOMPARE(shownTexts(), QStringList{FailureMessages::restoreAttachmentTaken(QStringLiteral("manuale.pdf"))});
            QCOMPARE(list->count(), 2);

            list->setCurrentRow(1 - navi);
            Dialogs::setNextText(QStringLiteral("Treni"));
            QTest::mouseClick(named<TPictureButton>(w, "cmdRipristina"), Qt::LeftButton);
            QCOMPARE(Dialogs::takeTextQuestions(),
                     QList<QString>{QStringLiteral("Il nome .Treni non può essere usato per un archivio di modellini. "
                                                   "Indicare un altro nome per l'archivio da ripristinare:")});
            QCOMPARE(shownTexts(),
                     QStringList{QStringLiteral("L'archivio di modellini Treni è stato ripristinato con successo.")});
            QCOMPARE(list->count(), 1);
        }));
        QCOMPARE(recordAt(program->file(QStringLiteral("Treni.dbm")), 1).LeggiCampo(Campo::Nome),
                 QStringLiteral("Settebello"));
    }

    // A pipe, a link to a file or a link to a folder where the bin expects
    // a file or a folder of its own: nothing hangs, a link is taken away as
    // a link and what it leads to stays as it was.
    void nonRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("place");
        for (const char* kind : {"pipe", "link to a file", "link to a folder"})
            for (const char* place : {"attachment", "thumbnail folder", "bin, copied", "bin, emptied"})
                QTest::addRow("%s at the %s", kind, place) << QString::fromLatin1(kind) << QString::fromLatin1(place);
    }
    void nonRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, place);
        QTemporaryDir elsewhere;
        put(elsewhere.filePath(QStringLiteral("file.txt")), "file");
        put(elsewhere.filePath(QStringLiteral("folder/inner.txt")), "inner");
        const auto plant = [&](const QString& at) {
            QDir().mkpath(QFileInfo(at).absolutePath());
            QFile::remove(at);
            if (kind == QLatin1String("pipe"))
                return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
            return QFile::link(elsewhere.filePath(kind == QLatin1String("link to a file") ? QStringLiteral("file.txt")
                                                                                          : QStringLiteral("folder")),
                               at);
        };
        const auto intact = [&] {
            return bytesOf(elsewhere.filePath(QStringLiteral("file.txt"))) == "file"
                   && bytesOf(elsewhere.filePath(QStringLiteral("folder/inner.txt"))) == "inner";
        };

        if (place == QLatin1String("attachment")) {
            const QString manual = program->file(QStringLiteral("Documenti_Allegati/manuale.pdf"));
            QVERIFY(plant(manual));
            QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
            // Not the collector's file: it stays, as it was.
            QVERIFY(QFileInfo(manual).isSymLink() || !RegularFile::isRegular(manual, RegularFile::Links::Follow));
            QCOMPARE(CollectionBin::restore(CollectionBin::list().at(0), QStringLiteral("Navi")),
                     CollectionBin::RestoreResult::Restored);
        } else if (place == QLatin1String("thumbnail folder")) {
            QVERIFY(plant(CompanionFiles::thumbnailFolder(QStringLiteral("Navi"))));
            QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
            QVERIFY(!QFileInfo::exists(CompanionFiles::thumbnailFolder(QStringLiteral("Navi")))
                    && !QFileInfo(CompanionFiles::thumbnailFolder(QStringLiteral("Navi"))).isSymLink());
        } else {
            QVERIFY(CollectionBin::moveToBin(QStringLiteral("Navi")));
            const CollectionBin::TDeleted binned = CollectionBin::list().at(0);
            QVERIFY(plant(binned.path + QStringLiteral("/Documenti_Allegati/piantato.pdf")));
            QVERIFY(plant(binned.path + QStringLiteral("/Navi.dbm-history-photos/piantato.jpg")));
            if (place == QLatin1String("bin, copied")) {
                CollectionBin::setRenameRefused(true);
                QCOMPARE(CollectionBin::restore(binned, QStringLiteral("Navi")),
                         CollectionBin::RestoreResult::Restored);
                QVERIFY(!QFileInfo::exists(program->file(QStringLiteral("Documenti_Allegati/piantato.pdf"))));
            } else {
                QVERIFY(CollectionBin::empty());
            }
            QVERIFY(CollectionBin::list().empty());
        }
        QVERIFY(intact());
    }

    // The window: a deletion lands in the bin list; Ripristina asks for
    // another name when the name is taken, and the open window lists the
    // collection at once; Svuota cestino empties it once confirmed.
    void binWindow()
    {
        TfrmApriCatalogo* open = showOpen();
        auto* files = named<QListWidget>(open, "lstFiles");
        QCOMPARE(files->count(), 2);
        files->setCurrentRow(0); // Navi.dbm
        QTest::mouseClick(named<QAbstractButton>(open, "btnElimina"), Qt::LeftButton);
        QCOMPARE(shownTexts().last(), QStringLiteral("L'archivio di modellini è stato eliminato con successo."));
        QCOMPARE(files->count(), 1);
        writeRecords(program->file(QStringLiteral("Navi.dbm")), {card(QStringLiteral("Nuova"))});

        auto* command = named<TPictureButton>(open, "cmdCestino");
        if (!qEnvironmentVariableIsEmpty("MINIARCA_SHOTS"))
            open->grab().save(qEnvironmentVariable("MINIARCA_SHOTS") + QStringLiteral("/frmApriCatalogo.png"));
        QVERIFY(whileModal<TfrmCestino>(open, command, [&](TfrmCestino* w) {
            auto* list = named<QListWidget>(w, "lstCestino");
            QCOMPARE(list->count(), 1);
            QVERIFY2(list->item(0)->text().startsWith(QLatin1String("Navi\n")), qPrintable(list->item(0)->text()));
            QVERIFY(list->item(0)->text().contains(QLatin1String("2 schede")));
            if (!qEnvironmentVariableIsEmpty("MINIARCA_SHOTS")) {
                list->setCurrentRow(0);
                w->grab().save(qEnvironmentVariable("MINIARCA_SHOTS") + QStringLiteral("/frmCestino.png"));
                list->setCurrentRow(-1);
            }
            QTest::mouseClick(named<TPictureButton>(w, "cmdRipristina"), Qt::LeftButton);
            QCOMPARE(shownTexts(),
                     QStringList{QStringLiteral("Attenzione: selezionare dall'elenco l'archivio da ripristinare.")});
            list->setCurrentRow(0);
            Dialogs::setNextText(QStringLiteral("Navi"));     // still taken
            Dialogs::setNextText(QStringLiteral("Navi: 2"));  // a refused character
            Dialogs::setNextText(QStringLiteral(" Navi 2 ")); // trimmed, free
            QTest::mouseClick(named<TPictureButton>(w, "cmdRipristina"), Qt::LeftButton);
            QCOMPARE(Dialogs::takeTextQuestions().size(), 3);
            QCOMPARE(
                shownTexts(),
                (QStringList{
                    QStringLiteral("Attenzione: il nome indicato non può essere usato per un archivio di modellini."),
                    QStringLiteral("L'archivio di modellini Navi 2 è stato ripristinato con successo.")}));
            QCOMPARE(list->count(), 0);
            // Listed at once behind the bin window.
            QCOMPARE(files->count(), 3);
            QCOMPARE(named<QLabel>(open, "lblCreati")->text(),
                     QStringLiteral("Sono stati creati 3 archivi di modellini."));
        }));
        QVERIFY(QFileInfo::exists(program->file(QStringLiteral("Navi 2.dbm"))));

        // Emptying: refused on No, done on Yes.
        files->setCurrentRow(files->count() - 1);
        QTest::mouseClick(named<QAbstractButton>(open, "btnElimina"), Qt::LeftButton);
        Dialogs::takeShown();
        QVERIFY(whileModal<TfrmCestino>(open, command, [&](TfrmCestino* w) {
            QCOMPARE(named<QListWidget>(w, "lstCestino")->count(), 1);
            Dialogs::setNextAnswer(QMessageBox::No);
            QTest::mouseClick(named<TPictureButton>(w, "cmdSvuota"), Qt::LeftButton);
            QCOMPARE(named<QListWidget>(w, "lstCestino")->count(), 1);
            Dialogs::setNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(named<TPictureButton>(w, "cmdSvuota"), Qt::LeftButton);
            QCOMPARE(named<QListWidget>(w, "lstCestino")->count(), 0);
            QCOMPARE(shownTexts().last(), QStringLiteral("Il cestino è stato svuotato."));
        }));
        QVERIFY(CollectionBin::list().empty());
    }
};

QTEST_MAIN(TestBin)
#include "test_bin.moc"

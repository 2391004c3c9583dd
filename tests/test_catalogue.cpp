// Creating, listing, opening and deleting collections, and the hand-overs
// between the long-lived windows.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "TestSupport.h"
#include "core/archive/Archivio.h"
#include "core/history/CollectionBin.h"
#include "gui/app/WindowSet.h"
#include "gui/catalogue/frmApriCatalogo.h"
#include "gui/catalogue/frmCreaCatalogo.h"
#include "gui/sheet/frmCartoline.h"
#include "gui/shell/frmAvvio.h"
#include "gui/shell/frmPassword.h"
#include "gui/widgets/FailureMessages.h"
#include "gui/widgets/PictureButton.h"

namespace {

void touch(const QString& path, int bytes = 0)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

QStringList entries(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

    TestProgram* program = nullptr;
    TWindowSet* windows = nullptr;
    int terminations = 0;

    void showCreate()
    {
        TWindowSet::handOver(windows->frmAvvio, windows->frmCreaCatalogo);
        windows->frmCreaCatalogo->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(windows->frmCreaCatalogo));
    }

    // Types `name` into the create window and confirms; the boxes shown.
    QList<Dialogs::Shown> createNamed(const QString& name)
    {
        showCreate();
        TfrmCreaCatalogo* create = windows->frmCreaCatalogo;
        named<QLineEdit>(create, "txtFile")->setText(name);
        QTest::mouseClick(named<QAbstractButton>(create, "btnApplica"), Qt::LeftButton);
        return Dialogs::takeShown();
    }

    TfrmApriCatalogo* showOpen()
    {
        TWindowSet::handOver(windows->frmAvvio, windows->frmApriCatalogo);
        return windows->frmApriCatalogo;
    }

    QList<QWidget*> visibleLongLived() const
    {
        QList<QWidget*> visible;
        for (QWidget* w :
             {static_cast<QWidget*>(windows->frmPassword), static_cast<QWidget*>(windows->frmAvvio),
              static_cast<QWidget*>(windows->frmCreaCatalogo), static_cast<QWidget*>(windows->frmApriCatalogo),
              static_cast<QWidget*>(windows->frmCartoline)})
            if (w->isVisible())
                visible << w;
        return visible;
    }

private slots:
    void init()
    {
        program = new TestProgram;
        windows = new TWindowSet;
        terminations = 0;
        windows->onTerminate = [this] { ++terminations; };
    }

    void cleanup()
    {
        delete windows;
        delete program;
    }

    void onlyTheLoginWindowAtStart()
    {
        windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(windows->frmPassword));
        QCOMPARE(visibleLongLived(), QList<QWidget*>{windows->frmPassword});
    }

    void startWindowLeadsToTheAreasAndEndsTheProgram()
    {
        TfrmAvvio* start = windows->frmAvvio;
        TWindowSet::handOver(windows->frmPassword, start);
        QCOMPARE(start->windowTitle(), QStringLiteral(" Miniarca Pro"));
        QTest::mouseClick(named<QAbstractButton>(start, "imgApp01"), Qt::LeftButton);
        QCOMPARE(visibleLongLived(), QList<QWidget*>{windows->frmCreaCatalogo});
        windows->frmCreaCatalogo->close();
        QCOMPARE(visibleLongLived(), QList<QWidget*>{start});
        QTest::mouseClick(named<QAbstractButton>(start, "btnApp02"), Qt::LeftButton);
        QCOMPARE(visibleLongLived(), QList<QWidget*>{windows->frmApriCatalogo});
        windows->frmApriCatalogo->close(); // the close box
        QCOMPARE(visibleLongLived(), QList<QWidget*>{start});

        QCOMPARE(terminations, 0);
        QTest::mouseClick(named<QAbstractButton>(start, "imgEsci"), Qt::LeftButton);
        QCOMPARE(terminations, 1);
        start->close();
        QCOMPARE(terminations, 2);
    }

    void createRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << ""
                               << "Attenzione: per creare l'archivio di modellini è necessario indicarne il nome."
                               << int(Dialogs::Kind::Warning);
        QTest::newRow("blanks only") << "    "
                                     << "Attenzione: per creare l'archivio di modellini è necessario indicarne il nome."
                                     << int(Dialogs::Kind::Warning);
        QTest::newRow("existing")
            << "  Navi "
            << "Attenzione: il nome dell'archivio di modellini indicato è già stato utilizzato in precedenza.\r\n\r\n"
               "Inserire un nome diverso oppure, se si desidera aprire un archivio di modellini già creato, premere il "
               "pulsante Apri archivio esistente."
            << int(Dialogs::Kind::Warning);
        QTest::newRow("pasted separator") << "../Fuori"
                                          << "" << int(Dialogs::Kind::Error);
        QTest::newRow("pasted backslash") << "a\\b"
                                          << "" << int(Dialogs::Kind::Error);
        const QString dot = QStringLiteral(
            "Attenzione: il nome dell'archivio di modellini non può iniziare con un punto.\r\n\r\n"
            "Inserire un nome diverso.");
        QTest::newRow("..") << ".." << dot << int(Dialogs::Kind::Error);
        QTest::newRow(".x") << ".x" << dot << int(Dialogs::Kind::Error);
    }

    void createRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, kind);
        touch(program->file(QStringLiteral("Navi.dbm")), 3446);
        const QStringList before = QDir(program->folder()).entryList(QDir::Files | QDir::Hidden);
        const QList<Dialogs::Shown> shown = createNamed(name);
        TfrmCreaCatalogo* create = windows->frmCreaCatalogo;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(int(shown.first().kind), kind);
        if (!message.isEmpty())
            QCOMPARE(shown.first().text, message);
        QVERIFY(create->isVisible());
        QCOMPARE(named<QLineEdit>(create, "txtFile")->text(), name);
        QCOMPARE(QDir(program->folder()).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(QFileInfo(program->file(QStringLiteral("Navi.dbm"))).size(), 3446);
        QVERIFY(!QFileInfo::exists(QDir(program->folder()).absoluteFilePath(QStringLiteral("../Fuori.dbm"))));
        if (message.startsWith(QStringLiteral("Attenzione: per creare")))
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(named<QLineEdit>(create, "txtFile")));
    }

    // The system's own failure texts are English: the window says in Italian
    // what went wrong. Both failures hold for root too.
    void createFailuresAreReportedInItalian_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folderIsAFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("program folder unusable") << "Navi" << true << ArchiveAccessMessage();
        // 200 accented letters are 400 bytes: more than a file name can hold.
        QTest::newRow("name too long for the file system")
            << QString(200, QChar(0xE8)) << false
            << "Attenzione: il nome dell'archivio di modellini è troppo lungo.\r\n\r\nInserire un nome più breve.";
    }

    void createFailuresAreReportedInItalian()
    {
        QFETCH(QString, name);
        QFETCH(bool, folderIsAFile);
        QFETCH(QString, message);
        const QString folder = program->folder();
        if (folderIsAFile) {
            // A regular file where the program folder should be: creating
            // anything inside it fails whoever runs the program.
            touch(program->file(QStringLiteral("cartella")));
            ProgramFolder::setOverride(program->file(QStringLiteral("cartella")));
        }
        const QList<Dialogs::Shown> shown = createNamed(name);
        TfrmCreaCatalogo* create = windows->frmCreaCatalogo;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, Dialogs::Kind::Error);
        QCOMPARE(shown.first().text, message);
        QVERIFY(create->isVisible());
        QCOMPARE(named<QLineEdit>(create, "txtFile")->text(), name);
        ProgramFolder::setOverride(folder);
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 folderIsAFile ? QStringList{QStringLiteral("cartella")} : QStringList());
    }

    void createMakesAnEmptyFileOfTheTrimmedName()
    {
        showCreate();
        TfrmCreaCatalogo* create = windows->frmCreaCatalogo;
        QCOMPARE(create->windowTitle(), QStringLiteral(" Miniarca Pro - Creazione archivio modellini"));
        QTest::keyClicks(named<QLineEdit>(create, "txtFile"), QStringLiteral("  Treni | d'epoca  "));
        QTest::mouseClick(named<QAbstractButton>(create, "btnApplica"), Qt::LeftButton);

        const QString path = program->file(QStringLiteral("Treni | d'epoca.dbm"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(named<QLabel>(create, "lblFile")->text(), path);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral(
                                   "Il file relativo al nuovo archivio di modellini è stato creato con successo."
                                   "\r\n\r\nE' ora possibile visualizzarlo nell'elenco degli archivi esistenti.")});
        QCOMPARE(visibleLongLived(), QList<QWidget*>{windows->frmAvvio});

        // The next show starts from an empty name again.
        showCreate();
        QVERIFY(named<QLineEdit>(create, "txtFile")->text().isEmpty());
    }

    void typingFilterSwallowsFileSystemCharacters()
    {
        showCreate();
        QLineEdit* field = named<QLineEdit>(windows->frmCreaCatalogo, "txtFile");
        QTest::keyClicks(field, QStringLiteral("Aerei"));
        for (QChar c : QStringLiteral("\"*/:<>?\\°ÇÑçñ"))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(field->text(), QStringLiteral("Aerei"));
        QTest::keyClicks(field, QStringLiteral("|x"));
        QCOMPARE(field->text(), QStringLiteral("Aerei|x"));
        QCOMPARE(field->maxLength(), 250);
    }

    void openWindowListsSortsAndCounts()
    {
        touch(program->file(QStringLiteral("Navi.dbm")));
        touch(program->file(QStringLiteral("Auto.dbm")));
        touch(program->file(QStringLiteral("note.txt")));
        QVERIFY(QDir().mkpath(program->file(QStringLiteral("Sotto"))));
        touch(program->file(QStringLiteral("Sotto/Nascosto.dbm")));
        touch(program->file(QStringLiteral("Navi.dbm-journal"))); // left by a cut write: not an archive

        TfrmApriCatalogo* open = showOpen();
        QCOMPARE(entries(named<QListWidget>(open, "lstFiles")),
                 (QStringList{QStringLiteral("Auto.dbm"), QStringLiteral("Navi.dbm")}));
        QCOMPARE(named<QLabel>(open, "lblCreati")->text(), QStringLiteral("Sono stati creati 2 archivi di modellini."));
        QCOMPARE(named<QLabel>(open, "lblMemory")->text(), QStringLiteral("avvio"));
        QCOMPARE(named<QLabel>(open, "lblFile")->text(), program->folder());
        QCOMPARE(named<QListWidget>(open, "lstFiles")->item(0)->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(named<QListWidget>(open, "lstFiles")->item(0)->font().pointSize(), 14);
    }

    void openAndDeleteWarnings()
    {
        TfrmApriCatalogo* open = showOpen();
        QCOMPARE(named<QLabel>(open, "lblCreati")->text(), QStringLiteral("Sono stati creati 0 archivi di modellini."));
        QTest::mouseClick(named<QAbstractButton>(open, "btnApri"), Qt::LeftButton);
        QTest::mouseClick(named<QAbstractButton>(open, "btnElimina"), Qt::LeftButton);
        open->close();

        touch(program->file(QStringLiteral("Navi.dbm")));
        open = showOpen();
        QTest::mouseClick(named<QAbstractButton>(open, "btnApri"), Qt::LeftButton);
        QTest::mouseClick(named<QAbstractButton>(open, "btnElimina"), Qt::LeftButton);
        QCOMPARE(shownTexts(),
                 (QStringList{
                     QStringLiteral("Attenzione: l'elenco non contiene nessun archivio."),
                     QStringLiteral("Attenzione: l'elenco non contiene nessun archivio di modellini."),
                     QStringLiteral("Attenzione: selezionare l'archivio di modellini dall'elenco prima di premere il "
                                    "pulsante Apri archivio."),
                     QStringLiteral("Attenzione: selezionare dall'elenco l'archivio da eliminare prima di premere il "
                                    "pulsante del cestino."),
                 }));
        QVERIFY(open->isVisible());
    }

    void openHandsTheArchiveToTheRecordSheet()
    {
        // The sheet still shows a card of the collection opened before.
        {
            QFile(program->file(QStringLiteral("Auto.dbm"))).open(QIODevice::Append);
            TArchivio archive;
            archive.ApriArchivio(program->file(QStringLiteral("Auto.dbm")));
            TScheda card;
            card.ScriviCampo(Campo::Nome, QStringLiteral("resto della sessione prima"));
            archive.AccodaScheda(card);
        }
        touch(program->file(QStringLiteral("Navi.dbm")));
        TfrmCartoline* sheet = windows->frmCartoline;
        sheet->openArchive(program->file(QStringLiteral("Auto.dbm")), QStringLiteral("Auto"));
        sheet->cmdPrimoClick();
        QCOMPARE(named<QLabel>(sheet, "lblPosizione")->text(), QStringLiteral("1"));
        QCOMPARE(named<QLineEdit>(sheet, "txtNome")->text(), QStringLiteral("resto della sessione prima"));

        TfrmApriCatalogo* open = showOpen();
        named<QListWidget>(open, "lstFiles")->setCurrentRow(1);
        QTest::mouseClick(named<QAbstractButton>(open, "btnApri"), Qt::LeftButton);

        QCOMPARE(visibleLongLived(), QList<QWidget*>{sheet});
        QCOMPARE(named<QLabel>(sheet, "lblFile")->text(), program->file(QStringLiteral("Navi.dbm")));
        QCOMPARE(named<QLabel>(sheet, "lblNome")->text(), QStringLiteral("Navi"));
        QVERIFY(named<QLabel>(sheet, "lblPosizione")->text().isEmpty());
        QVERIFY(named<QLineEdit>(sheet, "txtNome")->text().isEmpty());
        QVERIFY(shownTexts().isEmpty());
    }

    void deleteAsksAndRefills()
    {
        touch(program->file(QStringLiteral("Navi.dbm")));
        TfrmApriCatalogo* open = showOpen();
        named<QListWidget>(open, "lstFiles")->setCurrentRow(0);

        Dialogs::setNextAnswer(QMessageBox::No);
        QTest::mouseClick(named<QAbstractButton>(open, "btnElimina"), Qt::LeftButton);
        QList<Dialogs::Shown> shown = Dialogs::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, Dialogs::Kind::Confirmation);
        QCOMPARE(shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(
            shown.first().text,
            QStringLiteral("Si sta per eliminare l'archivio di modellini selezionato. Si ricorda che il file "
                           "eliminato non potrà essere recuperato.\r\n\r\nSi conferma l'eliminazione dell'archivio?"));
        QVERIFY(QFileInfo::exists(program->file(QStringLiteral("Navi.dbm"))));
        QCOMPARE(named<QListWidget>(open, "lstFiles")->count(), 1);

        // The photos of a deleted archive go with it into the bin.
        QVERIFY(QDir().mkpath(program->file(QStringLiteral("Foto_Modellini"))));
        touch(program->file(QStringLiteral("Foto_Modellini/Navi_Foto_A_1.jpg")));
        // A journal left by a cut write goes with its archive, never with another.
        touch(program->file(QStringLiteral("Navi.dbm-journal")), 40);
        touch(program->file(QStringLiteral("Auto.dbm-journal")), 40);
        Dialogs::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(named<QAbstractButton>(open, "btnElimina"), Qt::LeftButton);
        shown = Dialogs::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).kind, Dialogs::Kind::Information);
        QCOMPARE(shown.at(1).text, QStringLiteral("L'archivio di modellini è stato eliminato con successo."));
        QVERIFY(!QFileInfo::exists(program->file(QStringLiteral("Navi.dbm"))));
        QVERIFY(!QFileInfo::exists(program->file(QStringLiteral("Navi.dbm-journal"))));
        QVERIFY(QFileInfo::exists(program->file(QStringLiteral("Auto.dbm-journal"))));
        QVERIFY(!QFileInfo::exists(program->file(QStringLiteral("Foto_Modellini/Navi_Foto_A_1.jpg"))));
        QCOMPARE(CollectionBin::list().size(), size_t(1));
        QCOMPARE(named<QListWidget>(open, "lstFiles")->count(), 0);
        QCOMPARE(named<QLabel>(open, "lblCreati")->text(), QStringLiteral("Sono stati creati 0 archivi di modellini."));
        QCOMPARE(named<QLabel>(open, "lblMemory")->text(), QStringLiteral("avvio"));
        QVERIFY(named<QLabel>(open, "lblFile")->text().isEmpty());
        QVERIFY(open->isVisible());
    }

    void recordSheetClosesBackToTheStartWindow()
    {
        touch(program->file(QStringLiteral("Navi.dbm")));
        TfrmApriCatalogo* open = showOpen();
        named<QListWidget>(open, "lstFiles")->setCurrentRow(0);
        QTest::mouseClick(named<QAbstractButton>(open, "btnApri"), Qt::LeftButton);
        windows->frmCartoline->close();
        QCOMPARE(visibleLongLived(), QList<QWidget*>{windows->frmAvvio});
        QCOMPARE(terminations, 0);
    }
};

QTEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"

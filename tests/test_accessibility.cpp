// What a screen reader finds in every window of the program: each control
// that takes the focus and each picture button has a name; the status lines
// are status text.
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <functional>

#include "AllWindows.h"
#include "TestSupport.h"
#include "gui/widgets/PictureButton.h"

namespace {

// "frmCartoline/txtNome (EditableText)" for a nameless control.
QString describe(QAccessibleInterface* iface)
{
    QObject* object = iface->object();
    QString path;
    for (QObject* o = object; o; o = o->parent()) {
        if (!o->objectName().isEmpty())
            path = o->objectName() + (path.isEmpty() ? QString() : QLatin1Char('/') + path);
    }
    return QStringLiteral("%1 (%2, role %3)")
        .arg(path, QString::fromLatin1(object ? object->metaObject()->className() : "?"))
        .arg(int(iface->role()));
}

// Every control of the tree under `iface` that a screen reader would stop
// at without a name to read.
void collectNameless(QAccessibleInterface* iface, QStringList& nameless)
{
    if (!iface || iface->state().invisible)
        return;
    const bool pictureButton = qobject_cast<TPictureButton*>(iface->object()) != nullptr;
    // The cells and items of a list or grid are its data, read by their content.
    const QAccessible::Role role = iface->role();
    const bool item = role == QAccessible::Cell || role == QAccessible::ColumnHeader || role == QAccessible::RowHeader
                      || role == QAccessible::ListItem || role == QAccessible::TreeItem;
    if (!item && (iface->state().focusable || pictureButton) && iface->text(QAccessible::Name).trimmed().isEmpty())
        nameless << describe(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        collectNameless(iface->child(i), nameless);
}

} // namespace

class TestAccessibility : public QObject, private SheetProgramTest {
    Q_OBJECT

    QStringList namelessIn(QWidget* window)
    {
        QStringList nameless;
        collectNameless(QAccessible::queryAccessibleInterface(window), nameless);
        return nameless;
    }

private slots:
    void init()
    {
        startSheetProgram();
        writeArchive(program->file(QStringLiteral("Navi.dbm")), 2);
        sheet->openArchive(program->file(QStringLiteral("Navi.dbm")), QStringLiteral("Navi"));
    }
    void cleanup() { endSheetProgram(); }

    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("window");
        for (const AllWindows::Window& w : AllWindows::list())
            QTest::newRow(w.name) << QString::fromLatin1(w.name);
    }

    void everyControlHasAName()
    {
        QFETCH(QString, window);
        const AllWindows::Window& entry = AllWindows::named(window);
        QWidget* shown = entry.make(*windows, sheet);
        std::unique_ptr<QWidget> perUse(entry.kind == AllWindows::Kind::PerUse ? shown : nullptr);
        QCOMPARE(shown->objectName(), window);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QStringList nameless = namelessIn(shown);
        // Known gaps of the import and versions windows, left for their move
        // onto the frame of our own windows.
        QEXPECT_FAIL("frmImporta", "cmbFoglio and grdAnteprima have no name yet", Continue);
        QVERIFY2(nameless.isEmpty(), qPrintable(window + QStringLiteral(": ") + nameless.join(QStringLiteral("; "))));
        // Where the window has a status line, a screen reader reads it as such.
        QEXPECT_FAIL("frmImporta", "its panInfo is a plain label yet", Continue);
        QEXPECT_FAIL("frmVersioni", "its panInfo is a plain label yet", Continue);
        if (auto* panInfo = shown->findChild<QLabel*>(QStringLiteral("panInfo")))
            QCOMPARE(QAccessible::queryAccessibleInterface(panInfo)->role(), QAccessible::StatusBar);
        shown->hide();
        Dialogs::takeShown();
    }

    // The status line is read as the window's status, with the hint in it.
    void statusLineIsStatusText()
    {
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        auto* panInfo = named<QLabel>(sheet, "panInfo");
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(panInfo);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::StatusBar);
        QCOMPARE(iface->text(QAccessible::Name), panInfo->text());
        QTest::mouseMove(named<TPictureButton>(sheet, "cmdSalva"));
        QTRY_COMPARE(iface->text(QAccessible::Name), QStringLiteral("Salva la scheda in archivio. (Ctrl+S)"));
    }

    // A picture button with a caption under it is read by its caption, with
    // the hint as its description; one with no caption by its hint.
    void pictureButtonsReadTheirCaptionOrHint()
    {
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QAccessibleInterface* save = QAccessible::queryAccessibleInterface(named<TPictureButton>(sheet, "cmdSalva"));
        QCOMPARE(save->text(QAccessible::Name), QStringLiteral("Salva"));
        QCOMPARE(save->text(QAccessible::Description), QStringLiteral("Salva la scheda in archivio. (Ctrl+S)"));
        QAccessibleInterface* load = QAccessible::queryAccessibleInterface(
            named<TPictureButton>(sheet, "btnCaricaFoto02"));
        QCOMPARE(load->text(QAccessible::Name), QStringLiteral("Carica una foto esistente."));
        QAccessibleInterface* name = QAccessible::queryAccessibleInterface(named<QLineEdit>(sheet, "txtNome"));
        QCOMPARE(name->text(QAccessible::Name), QStringLiteral("Nome modellino:"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"

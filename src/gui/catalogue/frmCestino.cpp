#include "gui/catalogue/frmCestino.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

#include "core/archive/Archivio.h"
#include "core/archive/Catalogue.h"
#include "core/formats/Text.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/FailureMessages.h"
#include "gui/widgets/Hints.h"
#include "gui/widgets/Look.h"
#include "gui/widgets/PictureButton.h"

namespace {

// A name the create window would accept: none of the characters it
// swallows, and a file name the folder can hold.
bool acceptableName(const QString& name)
{
    for (const QChar c : name)
        if (Catalogue::isRefusedCharacter(c))
            return false;
    return Catalogue::checkName(name) == Catalogue::NameCheck::Fine;
}

} // namespace

TfrmCestino::TfrmCestino(QWidget* owner)
    : TFramedDialog(owner, QStringLiteral("frmCestino"), QStringLiteral(" Cestino degli archivi eliminati"),
                    Frame{.inner = QSize(760, 520),
                          .top = Look::catalogueBlue,
                          .statusHeight = 30,
                          .statusPoints = 11,
                          .statusGap = 6},
                    QStringLiteral("Gli archivi eliminati restano nel cestino finché non lo si svuota."))
{
    lblTitolo = new QLabel(QStringLiteral("CESTINO DEGLI ARCHIVI ELIMINATI"), commandStrip());
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(Look::verdana(13, true));
    lblTitolo->setStyleSheet(QStringLiteral("color: #12336e;"));
    lblTitolo->setFixedSize(420, 52);

    cmdChiudi = new TPictureButton(QStringLiteral("cmdChiudi"), QStringLiteral(":/icons/exit.svg"), {},
                                   TPictureButton::Style::Picture, commandStrip());
    cmdChiudi->setFixedSize(40, 50);

    QHBoxLayout* row = commands();
    row->setContentsMargins(16, 0, 6, 0);
    row->addWidget(lblTitolo);
    row->addStretch();
    row->addWidget(cmdChiudi);

    lstCestino = new QListWidget(panel());
    lstCestino->setObjectName(QStringLiteral("lstCestino"));
    lstCestino->setAccessibleName(QStringLiteral("Archivi eliminati"));
    lstCestino->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCestino->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid #87CEEB; }"
                                             "QListWidget::item { color: black; padding: 3px; }"
                                             "QListWidget::item:selected { background: #2a78d6; color: white; }"));

    cmdRipristina = new TPictureButton(QStringLiteral("cmdRipristina"), QStringLiteral(":/icons/restore.svg"),
                                       QStringLiteral("RIPRISTINA"), TPictureButton::Style::Captioned, panel());
    cmdRipristina->setFixedSize(240, 50);
    cmdSvuota = new TPictureButton(QStringLiteral("cmdSvuota"), QStringLiteral(":/icons/trash.svg"),
                                   QStringLiteral("SVUOTA CESTINO"), TPictureButton::Style::Captioned, panel());
    cmdSvuota->setBodyColor(QColor(0x6B, 0x6B, 0x6B));
    cmdSvuota->setFixedSize(240, 50);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(36);
    choices->addStretch();
    choices->addWidget(cmdRipristina);
    choices->addWidget(cmdSvuota);
    choices->addStretch();
    body()->addWidget(lstCestino, 1);
    body()->addSpacing(10);
    body()->addLayout(choices);

    panInfo = statusLine();
    m_hints = hints();
    m_hints->addCommand(cmdRipristina, QStringLiteral("Riporta l'archivio scelto, con foto e allegati, tra gli "
                                                      "archivi di modellini."));
    m_hints->addCommand(cmdSvuota, QStringLiteral("Elimina per sempre tutti gli archivi del cestino."));
    m_hints->addCommand(cmdChiudi, QStringLiteral("Chiude il cestino."));

    connect(cmdRipristina, &QAbstractButton::clicked, this, &TfrmCestino::cmdRipristinaClick);
    connect(cmdSvuota, &QAbstractButton::clicked, this, &TfrmCestino::cmdSvuotaClick);
    connect(cmdChiudi, &QAbstractButton::clicked, this, &QDialog::reject);
    fillList();
}

void TfrmCestino::fillList()
{
    lstCestino->clear();
    m_deleted = CollectionBin::list();
    const QFont font = Look::courierNew(12);
    for (const CollectionBin::TDeleted& d : m_deleted) {
        auto* item = new QListWidgetItem(QStringLiteral("%1\n   eliminato il %2 alle %3 - %4 %5")
                                             .arg(d.name, d.deleted.toString(QStringLiteral("dd/MM/yyyy")),
                                                  d.deleted.toString(QStringLiteral("hh:mm")))
                                             .arg(d.cards)
                                             .arg(d.cards == 1 ? QStringLiteral("scheda") : QStringLiteral("schede")),
                                         lstCestino);
        item->setFont(font);
    }
}

void TfrmCestino::cmdRipristinaClick()
{
    const int row = lstCestino->currentRow();
    if (row < 0 || size_t(row) >= m_deleted.size() || !lstCestino->currentItem()->isSelected()) {
        Dialogs::warning(this, QStringLiteral("Attenzione: selezionare dall'elenco l'archivio da ripristinare."));
        return;
    }
    const CollectionBin::TDeleted deleted = m_deleted[size_t(row)];
    QString name = deleted.name;
    for (;;) {
        TFailure failure;
        const CollectionBin::RestoreResult result = CollectionBin::restore(deleted, name, &failure);
        if (result == CollectionBin::RestoreResult::Restored)
            break;
        if (result == CollectionBin::RestoreResult::Failed) {
            FailureMessages::show(this, failure);
            fillList();
            return;
        }
        // Restoring would make the cards name a file that is not theirs.
        if (result == CollectionBin::RestoreResult::AttachmentTaken) {
            Dialogs::warning(this, FailureMessages::restoreAttachmentTaken(QFileInfo(failure.path).fileName()));
            return;
        }
        // The name is taken, or no archive may have it: another is asked
        // for, by the create window's rules.
        const QString question =
            result == CollectionBin::RestoreResult::NameTaken
                ? QStringLiteral("Esiste già un archivio di modellini chiamato %1. Indicare un altro nome per "
                                 "l'archivio da ripristinare:")
                : QStringLiteral("Il nome %1 non può essere usato per un archivio di modellini. Indicare un altro "
                                 "nome per l'archivio da ripristinare:");
        for (;;) {
            const QString asked = Dialogs::text(this, QStringLiteral("Ripristino archivio"), question.arg(name), name);
            if (asked.isNull())
                return;
            const QString typed = Text::trimmed(asked);
            if (typed.isEmpty()) {
                Dialogs::warning(this, QStringLiteral("Attenzione: per ripristinare l'archivio di modellini è "
                                                      "necessario indicarne il nome."));
                continue;
            }
            if (!acceptableName(typed)) {
                Dialogs::warning(this, QStringLiteral("Attenzione: il nome indicato non può essere usato per un "
                                                      "archivio di modellini."));
                continue;
            }
            name = typed;
            break;
        }
    }
    Dialogs::information(this,
                         QStringLiteral("L'archivio di modellini %1 è stato ripristinato con successo.").arg(name));
    fillList();
    emit restored();
}

void TfrmCestino::cmdSvuotaClick()
{
    if (m_deleted.empty()) {
        Dialogs::warning(this, QStringLiteral("Attenzione: il cestino è vuoto."));
        return;
    }
    if (!Dialogs::confirm(this, QStringLiteral("Si sta per svuotare il cestino. Gli archivi di modellini che "
                                               "contiene non potranno più essere recuperati.\r\n\r\nSi conferma lo "
                                               "svuotamento del cestino?")))
        return;
    TFailure failure;
    if (CollectionBin::empty(&failure))
        Dialogs::information(this, QStringLiteral("Il cestino è stato svuotato."));
    else
        FailureMessages::show(this, failure);
    fillList();
}

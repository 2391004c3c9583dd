#include "gui/sheet/dlgAvanzamento.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <exception>

#include "gui/widgets/Look.h"
#include "gui/widgets/PictureButton.h"

namespace {

// How often the bar follows the work.
constexpr int kAggiornaMs = 50;

} // namespace

TdlgAvanzamento::TdlgAvanzamento(QWidget* owner, const QString& objectName, const QString& caption, const QString& text)
    : TFixedDialog(owner, objectName, caption, QSize(440, 150), Look::steelBlue, Qt::white)
{
    lblOperazione = new QLabel(text, this);
    lblOperazione->setObjectName(QStringLiteral("lblOperazione"));
    lblOperazione->setGeometry(16, 12, 408, 36);
    lblOperazione->setFont(Look::tahoma(9));
    lblOperazione->setWordWrap(true);
    prgAvanzamento = new QProgressBar(this);
    prgAvanzamento->setObjectName(QStringLiteral("prgAvanzamento"));
    prgAvanzamento->setGeometry(16, 52, 408, 22);
    prgAvanzamento->setRange(0, 1000);
    prgAvanzamento->setValue(0);
    cmdAnnullaOperazione = new TPictureButton(QStringLiteral("cmdAnnullaOperazione"),
                                              QStringLiteral(":/icons/close_red.svg"), QStringLiteral("Interrompi"),
                                              TPictureButton::Style::Captioned, this);
    cmdAnnullaOperazione->setBodyColor(QColor(0x6B, 0x6B, 0x6B));
    cmdAnnullaOperazione->setGeometry(254, 88, 170, 48);
    connect(cmdAnnullaOperazione, &QAbstractButton::clicked, this, &TdlgAvanzamento::cmdAnnullaOperazioneClick);
}

void TdlgAvanzamento::cmdAnnullaOperazioneClick()
{
    m_interrotto = true;
    cmdAnnullaOperazione->setEnabled(false);
    lblOperazione->setText(QStringLiteral("Interruzione in corso: l'archivio torna com'era..."));
}

void TdlgAvanzamento::esegui(const std::function<void(const Avanzamento& avanzamento)>& lavoro)
{
    std::exception_ptr errore;
    const Avanzamento avanzamento = [this](int fatto) {
        m_fatto = fatto;
        return !m_interrotto;
    };
    QThread* filo = QThread::create([&] {
        try {
            lavoro(avanzamento);
        } catch (...) {
            errore = std::current_exception();
        }
    });
    // Queued: the thread ends on its own, the window closes on this one,
    // from inside its exec().
    connect(filo, &QThread::finished, this, &QDialog::accept, Qt::QueuedConnection);
    QTimer aggiorna;
    connect(&aggiorna, &QTimer::timeout, this, [this] { prgAvanzamento->setValue(m_fatto); });
    aggiorna.start(kAggiornaMs);
    filo->start();
    exec();
    filo->wait();
    delete filo;
    if (errore)
        std::rethrow_exception(errore);
}

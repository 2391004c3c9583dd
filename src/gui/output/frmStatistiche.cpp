#include "gui/output/frmStatistiche.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "core/archive/Archivio.h"
#include "core/formats/Text.h"
#include "gui/output/StatisticsChart.h"
#include "gui/search/frmElencoSchede.h"
#include "gui/widgets/Banner.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/FailureMessages.h"
#include "gui/widgets/Hints.h"
#include "gui/widgets/Look.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ReportOutput.h"

namespace {

// What each total's list is called.
QString setTitle(StatisticsTotals::Set set)
{
    using Set = StatisticsTotals::Set;
    switch (set) {
    case Set::All: return QStringLiteral("tutte le schede");
    case Set::PhotoA: return QStringLiteral("con foto A");
    case Set::PhotoB: return QStringLiteral("con foto B");
    case Set::Attachment: return QStringLiteral("con allegati");
    case Set::Valued: return QStringLiteral("con un valore stimato");
    case Set::Highest: return QStringLiteral("valore più alto");
    case Set::ForSale: return QStringLiteral("in vendita");
    case Set::EmptyValue: return QStringLiteral("valore vuoto");
    case Set::NotValued: return QStringLiteral("non valutate");
    }
    return {};
}

} // namespace

TfrmStatistiche::TfrmStatistiche(QWidget* owner, const QString& archivePath, const QString& archiveName)
    : TFramedDialog(owner, QStringLiteral("frmStatistiche"), QStringLiteral(" Statistiche della collezione"),
                    Frame{.inner = QSize(980, 640), .top = Look::steelBlue},
                    QStringLiteral("Statistiche della collezione ") + Text::trimmed(archiveName) + QLatin1Char('.')),
      m_archivePath(Text::trimmed(archivePath)), m_archiveName(Text::trimmed(archiveName))
{
    QFrame* toolbar = commandStrip();

    imgLogo = new TBanner(QStringLiteral("imgLogo"), QStringLiteral(":/pictures/statistics_banner.svg"),
                          {QStringLiteral("STATISTICHE DELLA COLLEZIONE")}, toolbar);
    imgLogo->setFixedSize(505, 55);

    lblRaggruppa = new QLabel(QStringLiteral("Raggruppa per:"), toolbar);
    lblRaggruppa->setObjectName(QStringLiteral("lblRaggruppa"));
    lblRaggruppa->setFont(Look::verdana(8, true));
    lblRaggruppa->setStyleSheet(QStringLiteral("color: #12336e;"));
    lblRaggruppa->setFixedSize(250, 18);
    cmbRaggruppa = new QComboBox(toolbar);
    cmbRaggruppa->setObjectName(QStringLiteral("cmbRaggruppa"));
    cmbRaggruppa->setFont(Look::verdana(9));
    for (Breakdown b : kAllBreakdowns)
        cmbRaggruppa->addItem(breakdownCaption(b), int(b));
    cmbRaggruppa->setFixedSize(250, 28);

    cmdAnteprima = new TPictureButton(QStringLiteral("cmdAnteprima"), QStringLiteral(":/icons/preview.svg"), {},
                                      TPictureButton::Style::Picture, toolbar);
    cmdAnteprima->setFixedSize(46, 50);
    cmdStampa = new TPictureButton(QStringLiteral("cmdStampa"), QStringLiteral(":/icons/print.svg"), {},
                                   TPictureButton::Style::Picture, toolbar);
    cmdStampa->setFixedSize(46, 50);
    cmdChiudi = new TPictureButton(QStringLiteral("cmdChiudi"), QStringLiteral(":/icons/exit.svg"), {},
                                   TPictureButton::Style::Picture, toolbar);
    cmdChiudi->setFixedSize(40, 50);

    auto* grouping = new QVBoxLayout;
    grouping->setContentsMargins(0, 6, 0, 0);
    grouping->setSpacing(2);
    grouping->addWidget(lblRaggruppa);
    grouping->addWidget(cmbRaggruppa);
    grouping->addStretch();

    QHBoxLayout* row = commands();
    row->setContentsMargins(5, 0, 6, 0);
    row->addWidget(imgLogo);
    row->addSpacing(18);
    row->addLayout(grouping);
    row->addStretch();
    row->addWidget(cmdAnteprima);
    row->addSpacing(4);
    row->addWidget(cmdStampa);
    row->addSpacing(6);
    row->addWidget(cmdChiudi);

    lblTotali = new QLabel(panel());
    lblTotali->setObjectName(QStringLiteral("lblTotali"));
    lblTotali->setFixedWidth(300);
    lblTotali->setFont(Look::verdana(9));
    lblTotali->setWordWrap(true);
    lblTotali->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTotali->setTextFormat(Qt::RichText);
    lblTotali->setStyleSheet(QStringLiteral("QLabel#lblTotali { color: #1F2A3A; background: white; border: 1px solid "
                                            "#87CEEB; border-radius: 6px; padding: 8px; }"));

    imgGrafico = new TStatisticsChart(QStringLiteral("imgGrafico"), panel());

    lblAvanzamento = new QLabel(panel());
    lblAvanzamento->setObjectName(QStringLiteral("lblAvanzamento"));
    lblAvanzamento->setFont(Look::verdana(9, true));
    lblAvanzamento->setStyleSheet(QStringLiteral("color: %1;").arg(Look::darkCyan.name()));
    lblAvanzamento->setAlignment(Qt::AlignCenter);
    lblAvanzamento->setFixedHeight(20);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    figures->addWidget(lblTotali);
    figures->addWidget(imgGrafico, 1);
    body()->addLayout(figures, 1);
    body()->addSpacing(4);
    body()->addWidget(lblAvanzamento);

    panInfo = statusLine();
    m_hints = hints();
    m_hints->addCommand(cmdAnteprima, QStringLiteral("Anteprima di stampa delle statistiche."));
    m_hints->addCommand(cmdStampa, QStringLiteral("Stampa le statistiche."));
    m_hints->addCommand(cmdChiudi, QStringLiteral("Chiude la finestra delle statistiche."));
    m_hints->addCommand(cmbRaggruppa, QStringLiteral("Sceglie come raggruppare le schede nel grafico."));
    m_hints->addCommand(lblTotali, QStringLiteral("Fare clic su un totale per vedere l'elenco delle sue schede."));
    m_hints->addCommand(imgGrafico, QStringLiteral("Fare clic su una barra per vedere l'elenco delle sue schede."));

    for (QWidget* w : std::initializer_list<QWidget*>{cmbRaggruppa, cmdAnteprima, cmdStampa})
        w->setEnabled(false);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &TfrmStatistiche::showProgress);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &TfrmStatistiche::finished);
    connect(cmbRaggruppa, &QComboBox::currentIndexChanged, this, &TfrmStatistiche::cmbRaggruppaChange);
    connect(cmdAnteprima, &QAbstractButton::clicked, this, &TfrmStatistiche::cmdAnteprimaClick);
    connect(cmdStampa, &QAbstractButton::clicked, this, &TfrmStatistiche::cmdStampaClick);
    connect(cmdChiudi, &QAbstractButton::clicked, this, &TfrmStatistiche::cmdChiudiClick);
    connect(lblTotali, &QLabel::linkActivated, this, &TfrmStatistiche::lblTotaliLinkClick);
    connect(imgGrafico, &TStatisticsChart::barClicked, this, &TfrmStatistiche::imgGraficoClick);

    lblAvanzamento->setText(QStringLiteral("Calcolo delle statistiche in corso..."));
}

TfrmStatistiche::~TfrmStatistiche()
{
    // The worker stops at its next block; it must not outlive what it reports to.
    if (m_work)
        m_work->stop = true;
    m_watcher.waitForFinished();
}

Breakdown TfrmStatistiche::breakdown() const
{
    return Breakdown(cmbRaggruppa->currentData().toInt());
}

void TfrmStatistiche::showEvent(QShowEvent* event)
{
    TFramedDialog::showEvent(event);
    if (!event->spontaneous() && !m_started)
        start();
}

void TfrmStatistiche::start()
{
    m_started = true;
    m_work = std::make_shared<Work>();
    const TCollectionStatistics::PhotoNames photos = TCollectionStatistics::PhotoNames::of(m_archiveName);
    m_watcher.setFuture(QtConcurrent::run([work = m_work, path = m_archivePath, photos] {
        try {
            auto statistics = std::make_shared<TCollectionStatistics>(
                TCollectionStatistics::compute(path, photos, [&work](qint32 done, qint32 total) {
                    work->done = done;
                    work->total = total;
                    return !work->stop.load();
                }));
            return std::shared_ptr<const TCollectionStatistics>(std::move(statistics));
        } catch (const EArchivioError& e) {
            work->failure = e.failure();
            work->failed = true;
            return std::shared_ptr<const TCollectionStatistics>();
        }
    }));
    m_progressTimer->start();
    showProgress();
}

void TfrmStatistiche::showProgress()
{
    if (!m_work || m_statistics)
        return;
    const qint32 total = m_work->total;
    if (total < 0)
        lblAvanzamento->setText(QStringLiteral("Calcolo delle statistiche in corso..."));
    else
        lblAvanzamento->setText(QStringLiteral("Calcolo delle statistiche in corso: %1 di %2 schede...")
                                    .arg(formatCount(m_work->done), formatCount(total)));
}

void TfrmStatistiche::finished()
{
    m_progressTimer->stop();
    if (m_work->stop)
        return;
    if (m_work->failed || !m_watcher.future().result()) {
        lblAvanzamento->setText(QStringLiteral("Impossibile leggere l'archivio."));
        FailureMessages::show(this, m_work->failure);
        return;
    }
    m_statistics = m_watcher.future().result();
    lblAvanzamento->setText(QStringLiteral("Fare clic su un totale o su una barra per vedere l'elenco delle schede."));
    for (QWidget* w : std::initializer_list<QWidget*>{cmbRaggruppa, cmdAnteprima, cmdStampa})
        w->setEnabled(true);
    showTotals();
    cmbRaggruppaChange();
    emit computed();
}

void TfrmStatistiche::showTotals()
{
    QString html = QStringLiteral("<p style=\"font-weight:bold; color:#12336e; font-size:11pt;\">")
                   + m_archiveName.toHtmlEscaped() + QStringLiteral("</p>");
    for (const TotalsLine& line : totalsLines(m_statistics->totals())) {
        html += QStringLiteral("<p style=\"margin-bottom:6px;\"><a style=\"color:#1F5C99;\" href=\"%1\">%2</a></p>")
                    .arg(int(line.set))
                    .arg(line.text.toHtmlEscaped());
    }
    lblTotali->setText(html);
}

void TfrmStatistiche::cmbRaggruppaChange()
{
    if (!m_statistics)
        return;
    TStatisticsLayout::showBreakdown(imgGrafico->chart(), breakdown(), m_statistics->groups(breakdown()));
    imgGrafico->chartChanged();
}

void TfrmStatistiche::lblTotaliLinkClick(const QString& link)
{
    bool ok = false;
    const int set = link.toInt(&ok);
    if (!m_statistics || !ok || set < 0 || set >= StatisticsTotals::kSets)
        return;
    const auto which = StatisticsTotals::Set(set);
    openList(setTitle(which), m_statistics->totals().records[size_t(set)]);
}

void TfrmStatistiche::imgGraficoClick(int bar)
{
    if (!m_statistics)
        return;
    const auto& groups = m_statistics->groups(breakdown());
    if (bar < 0 || bar >= int(groups.size()))
        return;
    const StatisticsGroup& group = groups[size_t(bar)];
    openList(breakdownCaption(breakdown()) + QStringLiteral(": ") + group.label, group.records);
}

void TfrmStatistiche::openList(const QString& title, const std::vector<qint32>& records)
{
    TfrmElencoSchede list(this, m_archivePath, title, records);
    connect(&list, &TfrmRiepilogo::recordChosen, this, [this](qint32 number) {
        m_chosen = true;
        emit recordChosen(number);
    });
    list.exec();
    // The card is on the sheet: go to it, as from the find.
    if (m_chosen)
        accept();
}

void TfrmStatistiche::cmdStampaClick()
{
    if (!m_statistics)
        return;
    m_layout.fill(m_archiveName, *m_statistics, breakdown(), QDateTime::currentDateTime());
    if (ReportOutput::print(this, m_layout) == ReportOutput::Result::Failed)
        Dialogs::warning(this, ReportOutput::printFailedMessage());
}

void TfrmStatistiche::cmdAnteprimaClick()
{
    if (!m_statistics)
        return;
    m_layout.fill(m_archiveName, *m_statistics, breakdown(), QDateTime::currentDateTime());
    if (!ReportOutput::preview(this, m_layout))
        Dialogs::warning(this, ReportOutput::printFailedMessage());
}

void TfrmStatistiche::cmdChiudiClick()
{
    reject();
}

void TfrmStatistiche::done(int result)
{
    if (m_work)
        m_work->stop = true;
    TFramedDialog::done(result);
}

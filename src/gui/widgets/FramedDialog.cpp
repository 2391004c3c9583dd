#include "gui/widgets/FramedDialog.h"

#include <QBoxLayout>
#include <QFrame>

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Hints.h"
#include "gui/widgets/Look.h"
#include "gui/widgets/Panels.h"

namespace {
constexpr int kCommandStripHeight = 65;
constexpr int kStatusLineHeight = 20;
} // namespace

TFramedDialog::TFramedDialog(QWidget* owner, const QString& objectName, const QString& caption, const Frame& frame,
                             const QString& status)
    : TFixedDialog(owner, objectName, caption, frame.inner, frame.top, Qt::white)
{
    m_panel = Panels::background(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(frame.around);
    outer->addWidget(m_panel);

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);

    m_commandStrip = Panels::strip(m_panel, QStringLiteral("shpComandi"));
    m_commandStrip->setFixedHeight(kCommandStripHeight);
    m_commands = new QHBoxLayout(m_commandStrip);
    m_commands->setContentsMargins(0, 0, 0, 0);
    m_commands->setSpacing(0);
    column->addWidget(m_commandStrip);
    column->addSpacing(7);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body, 1);
    column->addSpacing(frame.statusGap);

    m_statusStrip = new QFrame(m_panel);
    m_statusStrip->setObjectName(QStringLiteral("shpInfo"));
    m_statusStrip->setFixedHeight(frame.statusHeight);
    m_statusStrip->setStyleSheet(
        QStringLiteral("QFrame#shpInfo { background: %1; border-radius: 4px; }").arg(Look::slateBlue.name()));
    column->addWidget(m_statusStrip);

    m_statusLine = new TStatusLine(status, m_statusStrip);
    m_statusLine->setObjectName(QStringLiteral("panInfo"));
    m_statusLine->setFont(Look::tahoma(frame.statusPoints));
    m_statusLine->setStyleSheet(QStringLiteral("QLabel#panInfo { color: white; background: transparent; }"));
    m_statusLine->setFixedHeight(kStatusLineHeight);
    auto* line = new QHBoxLayout(m_statusStrip);
    line->setContentsMargins(6, 0, 6, 0);
    line->addWidget(m_statusLine);

    // A move over the panel or a strip empties the line; over the line it
    // reaches the strip behind.
    m_hints = new THints(m_statusLine, this);
    for (QWidget* background : std::initializer_list<QWidget*>{m_panel, m_commandStrip, m_statusStrip})
        m_hints->addBackground(background);
}

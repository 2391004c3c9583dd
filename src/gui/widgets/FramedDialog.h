#pragma once
#include <QColor>
#include <QMargins>
#include <QSize>

#include "gui/widgets/FixedWindow.h"

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class THints;
class TStatusLine;

// The frame of the windows of our own (statistics, bin, export...): on the
// gradient of a fixed dialog, the rounded panel "panSfondo" holding, top to
// bottom, the command strip "shpComandi", the body and the status strip
// "shpInfo" with the status line panInfo, whose hints the window fills in.
// The window lays its controls into commands() and body(); the frame keeps
// the outer size and the margins every such window shares.
class TFramedDialog : public TFixedDialog {
    Q_OBJECT
public:
    struct Frame {
        QSize inner;                     // the window's fixed size
        QColor top;                      // the gradient runs from here down to white
        int statusHeight = 32;           // of the status strip
        int statusPoints = 12;           // the status line's Tahoma
        int statusGap = 4;               // between the body and the status strip
        QMargins around{12, 13, 12, 13}; // between the window's edge and the panel
    };

    TFramedDialog(QWidget* owner, const QString& objectName, const QString& caption, const Frame& frame,
                  const QString& status);

protected:
    QFrame* panel() const { return m_panel; }
    QFrame* commandStrip() const { return m_commandStrip; }
    QFrame* statusStrip() const { return m_statusStrip; }
    // Left to right along the command strip, which is 65 pixels high.
    QHBoxLayout* commands() const { return m_commands; }
    // Under the command strip, taking the height the strips leave.
    QVBoxLayout* body() const { return m_body; }
    TStatusLine* statusLine() const { return m_statusLine; }
    THints* hints() const { return m_hints; }

private:
    QFrame* m_panel;
    QFrame* m_commandStrip;
    QFrame* m_statusStrip;
    QHBoxLayout* m_commands;
    QVBoxLayout* m_body;
    TStatusLine* m_statusLine;
    THints* m_hints;
};

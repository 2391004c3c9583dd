#pragma once
#include <atomic>
#include <functional>

#include "gui/widgets/FixedWindow.h"

class QLabel;
class QProgressBar;
class TPictureButton;

// A long write of the import window (the import, its undo) run off the
// user-interface thread, which meanwhile shows how far it has got and offers
// to stop it. The work holds the archive's lock on its own thread: the
// window is modal, so nothing else of the program writes the archive, and
// the user-interface thread only turns its event loop.
class TdlgAvanzamento : public TFixedDialog {
    Q_OBJECT
public:
    // Told how far the work has got (0..1000); false once the collector asked
    // to stop.
    using Avanzamento = std::function<bool(int avanzamento)>;

    TdlgAvanzamento(QWidget* owner, const QString& objectName, const QString& caption, const QString& text);

    // Runs `lavoro` on a thread of its own and returns once it has ended,
    // throwing on what it threw.
    void esegui(const std::function<void(const Avanzamento& avanzamento)>& lavoro);

    void cmdAnnullaOperazioneClick();

private:
    QLabel* lblOperazione;
    QProgressBar* prgAvanzamento;
    TPictureButton* cmdAnnullaOperazione;

    std::atomic<int> m_fatto{0};
    std::atomic<bool> m_interrotto{false};
};

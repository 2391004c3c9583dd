#pragma once
#include <QFutureWatcher>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "core/archive/Failure.h"
#include "core/archive/Scheda.h"
#include "core/history/CardHistory.h"
#include "core/photos/Photo.h"
#include "gui/widgets/FixedWindow.h"

class QLabel;
class QListWidget;
class QTableWidget;
class THints;
class TImageView;
class TPictureButton;

// Versions window: the kept versions of the card on the sheet, newest first,
// each with when it was replaced and which fields differ from the card as
// it is stored now; the chosen one previewed with its photos, and put back
// with "Ripristina" as a new save, which can be undone in turn. The
// history is read off the user-interface thread: a large one, or an
// archive another workstation holds, leaves the window answering, with
// the status line saying it is reading. Per use: created by the record
// sheet, shown modally, destroyed.
class TfrmVersioni : public TFixedDialog {
    Q_OBJECT
public:
    TfrmVersioni(QWidget* owner, const QString& archivePath, qint32 card);
    ~TfrmVersioni() override;

    void lstVersioniChange();
    void cmdRipristinaClick();

    // The fields of `version` that differ from `current`, by their captions.
    static QStringList differingFields(const TScheda& version, const TScheda& current);

signals:
    // Card n was put back; the sheet shows it again.
    void restored(qint32 card);
    // The versions are listed (none, when they could not be read).
    void loaded();
    // The chosen version's photos are shown (none, when they could not be read).
    void previewShown();

private:
    // What the reading thread hands back.
    struct Reading {
        TScheda current;
        std::vector<CardHistory::TVersion> versions;
        std::optional<TFailure> failure;
    };

    void load();
    void showVersions(Reading reading);

    QLabel* lblTitolo;
    QListWidget* lstVersioni;
    QTableWidget* grdCampi;
    TImageView* imgFotoA;
    TImageView* imgFotoB;
    TPictureButton* cmdRipristina;
    TPictureButton* cmdChiudi;
    QLabel* panInfo;
    THints* m_hints;

    QString m_archivePath;
    qint32 m_card;
    TScheda m_current;
    std::vector<CardHistory::TVersion> m_versions;
    QFutureWatcher<Reading> m_reading;
    // The chosen version's photos, read off the user-interface thread; a
    // newer choice replaces the reading.
    QFutureWatcher<std::array<TShownPhoto, 2>> m_preview;
};

#include "core/history/CollectionBin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include "core/archive/Archivio.h"
#include "core/archive/Catalogue.h"
#include "core/archive/CompanionFiles.h"
#include "core/archive/ProgramFolder.h"
#include "core/archive/RegularFile.h"
#include "core/formats/Text.h"
#include "core/history/CardHistory.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcBin, "miniarca.bin")

std::atomic<bool> g_renameRefused{false};

const QString kPhotos = QStringLiteral("Foto_Modellini");
const QString kAttachments = QStringLiteral("Documenti_Allegati");
const QString kStampFormat = QStringLiteral("yyyy-MM-dd hh.mm.ss");

QString programFolder()
{
    return ProgramFolder::path();
}

QRegularExpression photoName(const QString& name)
{
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(name)
                              + QStringLiteral("_Foto_[AB]_[0-9]+\\.jpg$"));
}

// A window that still held the path of a deleted collection makes its file
// again, empty, when it opens it: that file holds nothing of anyone's, and
// the collection may come back in its place. Anything written into it since
// keeps the name taken. Judged and removed under the file's own lock.
bool clearEmptyArchive(const QString& archive, TFailure* failure)
{
    if (!RegularFile::isRegular(archive) || QFileInfo(archive).size() != 0
        || RegularFile::exists(TArchivio::JournalPath(archive)))
        return false;
    bool removed = false;
    try {
        TArchivio lock;
        lock.ApriArchivio(archive);
        lock.ConBloccoEsclusivo([&] { removed = QFileInfo(archive).size() == 0 && QFile::remove(archive); });
        lock.ChiudiArchivio();
    } catch (const EArchivioError& e) {
        if (failure)
            *failure = e.failure();
        return false;
    }
    return removed;
}

// A copy that is read back and compared before anyone relies on it.
bool copyChecked(const QString& from, const QString& to)
{
    QFile source;
    if (!RegularFile::openForReading(source, from))
        return false;
    const QString temporary = to + QStringLiteral(".part");
    {
        // Never written through a link planted at that name.
        QFile target(temporary);
        if (!RegularFile::clearForWriting(temporary) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        while (!source.atEnd()) {
            const QByteArray piece = source.read(1 << 20);
            if (piece.isEmpty() || target.write(piece) != piece.size()) {
                target.remove();
                return false;
            }
        }
        if (!target.flush() || ::fdatasync(target.handle()) != 0) {
            target.remove();
            return false;
        }
    }
    if (!QFile::rename(temporary, to)) {
        QFile::remove(temporary);
        return false;
    }
    QFile copy;
    if (!source.seek(0) || !RegularFile::openForReading(copy, to) || copy.size() != source.size())
        return false;
    while (!source.atEnd())
        if (source.read(1 << 20) != copy.read(1 << 20))
            return false;
    return true;
}

// A link is copied as a link, a folder with what it holds; a pipe, a socket
// or a device is no file of a collection and is left out.
bool copyTreeChecked(const QString& from, const QString& to)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(from).constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return false;
        link.truncate(n);
        return ::symlink(link.constData(), QFile::encodeName(to).constData()) == 0;
    }
    if (S_ISREG(st.st_mode))
        return copyChecked(from, to);
    if (!S_ISDIR(st.st_mode))
        return true;
    if (!QDir().mkpath(to))
        return false;
    for (const QString& entry :
         QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!copyTreeChecked(from + QLatin1Char('/') + entry, to + QLatin1Char('/') + entry))
            return false;
    return true;
}

// Everything moved lies in the program folder or in the bin, which may be a
// link to another disk; below either a link is removed as a link.
bool removeTree(const QString& path)
{
    const QString bin = programFolder() + QStringLiteral("Cestino");
    return RegularFile::removeTree(path, RegularFile::isStrictlyInside(path, bin) ? bin : programFolder());
}

// Moves one file or folder: renamed where the file system allows it,
// otherwise copied, checked, and only then removed.
bool move(const QString& from, const QString& to)
{
    // A rename would replace what is there: a file the bin did not put there
    // is never taken away.
    if (RegularFile::exists(to)) {
        errno = EEXIST;
        return false;
    }
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (!g_renameRefused && ::rename(a.constData(), b.constData()) == 0)
        return true;
    if (!g_renameRefused && errno != EXDEV)
        return false;
    if (!copyTreeChecked(from, to)) {
        removeTree(to);
        return false;
    }
    if (!removeTree(from)) {
        qCWarning(lcBin).noquote() << from << "was copied to" << to << "but could not be removed";
        return false;
    }
    return true;
}

bool failed(TFailure* failure, const QString& path, const QString& cause)
{
    if (failure)
        *failure = TFailure{TFailure::Operation::Bin, path, cause};
    return false;
}

// Moves every pair in order; on a failure the ones moved go back, newest
// first, and `failure` names the one that would not move.
bool moveAll(const QList<std::pair<QString, QString>>& moves, TFailure* failure)
{
    for (qsizetype i = 0; i < moves.size(); ++i) {
        if (move(moves[i].first, moves[i].second))
            continue;
        const int error = errno;
        for (qsizetype j = i - 1; j >= 0; --j)
            move(moves[j].second, moves[j].first);
        return failed(failure, moves[i].first,
                      QStringLiteral("cannot move to ") + moves[i].second + QStringLiteral(": ") + systemError(error));
    }
    return true;
}

// Whether two regular files hold the same bytes; anything else is not the same.
bool sameBytes(const QString& a, const QString& b)
{
    QFile first;
    QFile second;
    if (!RegularFile::openForReading(first, a) || !RegularFile::openForReading(second, b)
        || first.size() != second.size())
        return false;
    while (!first.atEnd())
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    return true;
}

// The attachment names the cards of the archive at `path` hold.
QSet<QString> attachmentsOf(const QString& path)
{
    QSet<QString> names;
    try {
        TArchivio archive;
        archive.ApriArchivio(path);
        archive.ScorriSchede([&](const TScheda& card, qint32) {
            for (Campo field : {Campo::File01, Campo::File02, Campo::File03}) {
                // A path in the field names no attachment of ours: it may be
                // another collection, or lie outside the program folder.
                const QString name = Text::trimmed(card.LeggiCampo(field));
                if (CompanionFiles::isPlainAttachmentName(name))
                    names.insert(name);
            }
        });
        archive.ChiudiArchivio();
    } catch (const EArchivioError&) {}
    return names;
}

} // namespace

namespace CollectionBin {

QString folder()
{
    return programFolder() + QStringLiteral("Cestino");
}

bool setRenameRefused(bool refused)
{
    return g_renameRefused.exchange(refused);
}

QString besideName(const QString& file, const QString& name, const QString& asName)
{
    // Every file the program makes beside an archive, by the functions that
    // make its name; `n` is the number of a set-aside one. A new kind of
    // file beside the archive is added here, and nowhere else.
    struct Kind {
        QString (*path)(const QString& archive, int n);
        bool numbered;
    };
    static const Kind kinds[] = {
        {[](const QString& a, int) { return TArchivio::JournalPath(a); }, false},
        {[](const QString& a, int n) { return TArchivio::SetAsideJournalPath(a, n); }, true},
        {[](const QString& a, int) { return CardHistory::historyPath(a); }, false},
        {[](const QString& a, int n) { return CardHistory::setAsidePath(a, n); }, true},
        // The history's bound writes its new file beside it first.
        {[](const QString& a, int) { return CardHistory::historyPath(a) + QStringLiteral(".new"); }, false},
        {[](const QString& a, int) { return CardHistory::photosFolder(a); }, false},
    };
    const QString from = name + QStringLiteral(".dbm");
    const QString to = asName + QStringLiteral(".dbm");
    // The number of a set-aside file, written as the makers write it.
    int n = 0;
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        n = file.mid(dot + 1).toInt(&ok);
        if (!ok || n < 0)
            n = 0;
    }
    for (const Kind& kind : kinds) {
        if (kind.numbered && n == 0)
            continue;
        if (kind.path(from, n) == file)
            return kind.path(to, n);
    }
    return {};
}

bool moveToBin(const QString& name, TFailure* failure)
{
    const QString program = programFolder();
    const QString archive = program + name + QStringLiteral(".dbm");
    if (!RegularFile::isRegular(archive))
        return failed(failure, archive, QStringLiteral("no such archive"));

    // Attachments go with the collection unless another one names them too.
    QSet<QString> attachments = attachmentsOf(archive);
    for (const QString& other : QDir(program).entryList({QStringLiteral("*.dbm")}, QDir::Files | QDir::Hidden)) {
        if (other != name + QStringLiteral(".dbm"))
            attachments.subtract(attachmentsOf(program + other));
    }

    const QDateTime now = QDateTime::currentDateTime();
    QString target = folder() + QLatin1Char('/') + name + QLatin1Char('-') + now.toString(kStampFormat);
    for (int n = 2; RegularFile::exists(target); ++n)
        target = folder() + QLatin1Char('/') + name + QLatin1Char('-') + now.toString(kStampFormat)
                 + QStringLiteral(" (%1)").arg(n);

    QList<std::pair<QString, QString>> moves;
    const QRegularExpression photo = photoName(name);
    for (const QString& f : QDir(program + kPhotos).entryList(QDir::Files | QDir::Hidden))
        if (photo.match(f).hasMatch())
            moves.append(
                {program + kPhotos + QLatin1Char('/') + f, target + QLatin1Char('/') + kPhotos + QLatin1Char('/') + f});
    // Only the collector's files: a link or a pipe at an attachment's name
    // stays where it is.
    for (const QString& a : attachments) {
        const QString from = CompanionFiles::attachmentPath(a);
        if (RegularFile::isRegular(from))
            moves.append({from, target + QLatin1Char('/') + kAttachments + QLatin1Char('/') + a});
    }
    for (const QString& f :
         QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!besideName(f, name, name).isEmpty())
            moves.append({program + f, target + QLatin1Char('/') + f});
    }
    // The archive last: the collection leaves the list only once all of it
    // is in the bin.
    moves.append({archive, target + QLatin1Char('/') + name + QStringLiteral(".dbm")});

    bool moved = false;
    try {
        TArchivio lock;
        lock.ApriArchivio(archive);
        lock.ConBloccoEsclusivo([&] { moved = moveAll(moves, failure); });
        lock.ChiudiArchivio();
    } catch (const EArchivioError& e) {
        if (failure)
            *failure = e.failure();
        return false;
    }
    if (!moved) {
        removeTree(target);
        return false;
    }
    // The gallery's thumbnails are a cache, not the collector's: they do not
    // go into the bin, and a restored collection has them made again.
    CompanionFiles::removeThumbnails(name);
    return true;
}

std::vector<TDeleted> list()
{
    static const QRegularExpression stamp(
        QStringLiteral("^(.+)-([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2})( \\([0-9]+\\))?$"));
    std::vector<TDeleted> result;
    // Hidden too: a collection whose name begins with a dot is still one.
    for (const QString& entry : QDir(folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = stamp.match(entry);
        if (!m.hasMatch())
            continue;
        TDeleted d;
        d.path = folder() + QLatin1Char('/') + entry;
        d.name = m.captured(1);
        d.deleted = QDateTime::fromString(m.captured(2), kStampFormat);
        const QString archive = d.path + QLatin1Char('/') + d.name + QStringLiteral(".dbm");
        if (!RegularFile::isRegular(archive) || RegularFile::isLink(d.path))
            continue;
        d.cards = qint32(QFileInfo(archive).size() / TScheda::Dimensione);
        result.push_back(d);
    }
    std::stable_sort(result.begin(), result.end(), [](const TDeleted& a, const TDeleted& b) {
        return a.deleted != b.deleted ? a.deleted > b.deleted : a.path > b.path;
    });
    return result;
}

RestoreResult restore(const TDeleted& deleted, const QString& asName, TFailure* failure)
{
    if (Catalogue::checkName(asName) != Catalogue::NameCheck::Fine)
        return RestoreResult::NameRefused;
    const QString program = programFolder();
    const QString archive = program + asName + QStringLiteral(".dbm");
    if (RegularFile::exists(archive) && !clearEmptyArchive(archive, failure))
        return RestoreResult::NameTaken;
    const QString binned = deleted.path + QLatin1Char('/') + deleted.name + QStringLiteral(".dbm");

    // Whatever stands at a place the collection goes back to was not put
    // there by the bin, and stays: its photos or the files beside its
    // archive make the name taken.
    QList<std::pair<QString, QString>> moves;
    const QRegularExpression photo = photoName(deleted.name);
    for (const QString& f : QDir(deleted.path + QLatin1Char('/') + kPhotos).entryList(QDir::Files | QDir::Hidden))
        if (photo.match(f).hasMatch())
            moves.append({deleted.path + QLatin1Char('/') + kPhotos + QLatin1Char('/') + f,
                          program + kPhotos + QLatin1Char('/') + asName + f.mid(deleted.name.size())});
    for (const QString& f :
         QDir(deleted.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString beside = besideName(f, deleted.name, asName);
        if (!beside.isEmpty())
            moves.append({deleted.path + QLatin1Char('/') + f, program + beside});
    }
    for (const auto& [from, to] : moves)
        if (RegularFile::exists(to))
            return RestoreResult::NameTaken;

    // The cards name their attachments by their bare names: one of that
    // name added since, with other bytes, would be taken for theirs.
    for (const QString& f :
         QDir(deleted.path + QLatin1Char('/') + kAttachments).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString from = deleted.path + QLatin1Char('/') + kAttachments + QLatin1Char('/') + f;
        const QString to = CompanionFiles::attachmentPath(f);
        if (to.isEmpty() || !RegularFile::isRegular(from))
            continue;
        if (!RegularFile::exists(to))
            moves.append({from, to});
        else if (!sameBytes(from, to)) {
            if (failure)
                *failure = TFailure{TFailure::Operation::Bin, to, QStringLiteral("another file of that name is there")};
            return RestoreResult::AttachmentTaken;
        }
    }
    moves.append({binned, archive});

    bool moved = false;
    try {
        TArchivio lock;
        lock.ApriArchivio(binned);
        lock.ConBloccoEsclusivo([&] { moved = moveAll(moves, failure); });
        lock.ChiudiArchivio();
    } catch (const EArchivioError& e) {
        if (failure)
            *failure = e.failure();
        return RestoreResult::Failed;
    }
    if (!moved)
        return RestoreResult::Failed;
    // What is left are copies identical to the files in place, and what the
    // collection never held.
    removeTree(deleted.path);
    return RestoreResult::Restored;
}

bool empty(TFailure* failure)
{
    // The bin may be a link to another disk: what is in it goes, the link
    // stays, and nothing below it is followed.
    bool ok = true;
    for (const QString& entry :
         QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ok = removeTree(folder() + QLatin1Char('/') + entry) && ok;
    return ok || failed(failure, folder(), QStringLiteral("cannot remove everything in it"));
}

} // namespace CollectionBin

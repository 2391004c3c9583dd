#include "core/history/CardHistory.h"
#include "core/history/BatchHistory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtEndian>

#include "core/archive/Archivio.h"
#include "core/archive/RegularFile.h"
#include "core/archive/SaveFile.h"
#include "core/archive/Scheda.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <zlib.h>

namespace {

Q_LOGGING_CATEGORY(lcHistory, "miniarca.history")

// The payload of an entry, little-endian:
//    1  kind
//    1  0
//    4  card number
//    8  when, milliseconds since 1970 UTC
//    4  the protecting journal's closing checksum
//   2x  photo A, photo B:
//        1  1 when the card had the photo, else 0
//       20  SHA-1 of the photo file: its name in the history's photo folder
//        8  its size
//    4  R, the card's byte count (0 for an append)
//    4  Z, the count of compressed bytes that follow
//    Z  the card's bytes, zlib-compressed
constexpr char kMark[] = "MINIHIST";
constexpr quint32 kVersion = 1;
constexpr qint64 kHeader = 16;
constexpr quint32 kEntryMark = 0x544E4548; // "HENT"
constexpr qint64 kFrame = 16;              // mark, length, checksum, length
constexpr qint64 kPhotoRef = 1 + 20 + 8;
constexpr qint64 kFixedPayload = 1 + 1 + 4 + 8 + 4 + 2 * kPhotoRef + 4 + 4;
constexpr qint64 kLargestPayload = kFixedPayload + 2 * qint64{TScheda::Dimensione} + 64;
// Past this much of versions beyond each card's last MaxVersionsPerCard
// the file is rewritten without them.
constexpr qint64 kSupersededSlack = qint64{1024} * 1024;

std::atomic<bool> g_enabled{true};
std::atomic<qint64> g_minimumLimit{CardHistory::MinimumSizeLimit};

const QString kNotRegular = QStringLiteral("not a regular file");

// The window that catches it writes it to the log.
[[noreturn]] void failWith(const char* what, const QString& path, const QString& cause)
{
    throw EArchivioError(
        TFailure{TFailure::Operation::History, path, QString::fromLatin1(what) + QStringLiteral(": ") + cause});
}

// For a system call that has just failed. A read that came up short
// without an error leaves errno at 0 (see readAt): the file ended.
[[noreturn]] void fail(const char* what, const QString& path)
{
    const int error = errno;
    failWith(what, path, error == 0 ? QStringLiteral("the file ended early") : systemError(error));
}

quint32 checksum(const char* data, qint64 size)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(data), uInt(size)));
}

void put32(QByteArray& b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

void put64(QByteArray& b, quint64 v)
{
    char x[8];
    qToLittleEndian(v, x);
    b.append(x, 8);
}

quint32 get32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint64 get64(const char* p)
{
    return qFromLittleEndian<quint64>(p);
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool readAt(int fd, char* to, qint64 count, qint64 at)
{
    while (count > 0) {
        const ssize_t r = ::pread(fd, to, size_t(count), off_t(at));
        if (r == -1 && errno == EINTR)
            continue;
        if (r == 0)
            errno = 0;
        if (r <= 0)
            return false;
        to += r;
        count -= r;
        at += r;
    }
    return true;
}

bool writeAt(int fd, const char* from, qint64 count, qint64 at)
{
    while (count > 0) {
        const ssize_t r = ::pwrite(fd, from, size_t(count), off_t(at));
        if (r == -1 && errno == EINTR)
            continue;
        if (r == 0)
            errno = ENOSPC; // a write that takes nothing: the room is gone
        if (r <= 0)
            return false;
        from += r;
        count -= r;
        at += r;
    }
    return true;
}

bool flush(int fd)
{
    int s;
    do
        s = ::fdatasync(fd);
    while (s == -1 && errno == EINTR);
    return s == 0;
}

// A new name reaches the disk with its folder. Some file systems cannot
// flush a folder; there the file's own flush is all there is.
bool flushFolder(const QString& folder)
{
    const Fd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return true;
    int s;
    do
        s = ::fsync(fd.get());
    while (s == -1 && errno == EINTR);
    return s == 0 || errno == EINVAL || errno == EROFS;
}

QByteArray header()
{
    QByteArray h(kMark, 8);
    put32(h, kVersion);
    put32(h, 0);
    return h;
}

struct PhotoRef {
    bool present = false;
    QByteArray hash; // 20 bytes
    qint64 size = 0;
};

// What the index keeps of one entry: all but the card's bytes.
struct EntryInfo {
    qint64 offset = 0;
    qint64 length = 0; // the whole frame
    qint32 number = 0;
    CardHistory::Kind kind = CardHistory::Kind::Saved;
    qint64 when = 0;
    quint32 journalId = 0;
    PhotoRef photos[2];
};

QByteArray frame(const QByteArray& payload)
{
    QByteArray f;
    f.reserve(payload.size() + kFrame);
    put32(f, kEntryMark);
    put32(f, quint32(payload.size()));
    f += payload;
    put32(f, checksum(f.constData(), f.size()));
    put32(f, quint32(payload.size()));
    return f;
}

// The index fields of a payload; false when it does not hold together.
bool parse(const char* p, qint64 size, EntryInfo& e, QByteArray* record)
{
    if (size < kFixedPayload)
        return false;
    const quint8 kind = quint8(p[0]);
    if (kind > quint8(CardHistory::Kind::Undone))
        return false;
    e.kind = CardHistory::Kind(kind);
    e.number = qint32(get32(p + 2));
    e.when = qint64(get64(p + 6));
    e.journalId = get32(p + 14);
    const char* q = p + 18;
    for (PhotoRef& ref : e.photos) {
        ref.present = q[0] != 0;
        ref.hash = ref.present ? QByteArray(q + 1, 20) : QByteArray();
        ref.size = qint64(get64(q + 21));
        q += kPhotoRef;
    }
    const quint32 raw = get32(q);
    const quint32 packed = get32(q + 4);
    if (raw > quint32(TScheda::Dimensione) || qint64(packed) != size - kFixedPayload)
        return false;
    if (record) {
        *record = raw == 0 ? QByteArray() : qUncompress(reinterpret_cast<const uchar*>(q + 8), qsizetype(packed));
        if (record->size() != qsizetype(raw))
            return false;
    }
    return true;
}

QString hashName(const QByteArray& hash)
{
    return QString::fromLatin1(hash.toHex()) + QStringLiteral(".jpg");
}

// One history file as this process last read it. Entries are only ever
// appended to the file, or the file replaced whole (a new inode) when it is
// bounded, so an index stays good for the bytes it has read.
struct Index {
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 end = 0; // the valid bytes read so far
    std::vector<EntryInfo> entries;
    std::unordered_map<qint32, int> perCard;
    std::map<QByteArray, qint64> photoSizes; // every photo any entry keeps
    qint64 superseded = 0;                   // entries past a card's last MaxVersionsPerCard

    void add(const EntryInfo& e)
    {
        entries.push_back(e);
        if (++perCard[e.number] > CardHistory::MaxVersionsPerCard)
            ++superseded;
        for (const PhotoRef& ref : e.photos)
            if (ref.present)
                photoSizes[ref.hash] = ref.size;
    }
    qint64 photoBytes() const
    {
        qint64 s = 0;
        for (const auto& [hash, size] : photoSizes)
            s += size;
        return s;
    }
};

std::mutex g_indexMutex;
std::map<QString, Index> g_indexes;

// What the photo files this process has hashed hold, by their identity on
// disk, so that a photo that did not change is not read again.
struct FileKey {
    dev_t dev;
    ino_t ino;
    qint64 size;
    qint64 mtime;
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the 0 a defaulted <=> compares with for a pointer
    auto operator<=>(const FileKey&) const = default;
};
std::mutex g_hashMutex;
std::map<FileKey, QByteArray> g_hashes;

enum class Scan { Whole, Tail, Damaged };

// Reads a history ahead in large pieces: it is mostly read whole.
class Ahead {
public:
    Ahead(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    // Null past the end of the file or when it cannot be read.
    const char* bytes(qint64 from, qint64 count)
    {
        if (from < 0 || count < 0 || from + count > m_size)
            return nullptr;
        if (from < m_start || from + count > m_start + m_buffer.size()) {
            constexpr qint64 kChunk = qint64{4} * 1024 * 1024;
            m_start = from;
            m_buffer.resize(qsizetype(std::min(std::max(count, kChunk), m_size - from)));
            if (!readAt(m_fd, m_buffer.data(), m_buffer.size(), from)) {
                m_buffer.clear();
                m_failed = true;
                return nullptr;
            }
        }
        return m_buffer.constData() + (from - m_start);
    }
    // A read the system refused: not damage, and nothing to cut off.
    bool failed() const { return m_failed; }

private:
    int m_fd;
    qint64 m_size;
    qint64 m_start = 0;
    QByteArray m_buffer;
    bool m_failed = false;
};

// The length of the whole entry that starts at `at`, its index fields in
// `e`; 0 when there is none: a frame cut by the end of the file, or damage.
qint64 intactEntry(Ahead& in, qint64 at, EntryInfo& e)
{
    const char* h = in.bytes(at, 8);
    if (!h || get32(h) != kEntryMark)
        return 0;
    const qint64 payload = get32(h + 4);
    if (payload > kLargestPayload)
        return 0;
    const qint64 length = payload + kFrame;
    const char* f = in.bytes(at, length);
    if (!f || get32(f + 8 + payload) != checksum(f, 8 + payload) || qint64(get32(f + 12 + payload)) != payload
        || !parse(f + 8, payload, e, nullptr))
        return 0;
    e.offset = at;
    e.length = length;
    return length;
}

// Where the next whole entry after `from` starts; -1 when none does.
qint64 nextIntact(Ahead& in, qint64 from, qint64 size)
{
    constexpr char kMarkBytes[4] = {'H', 'E', 'N', 'T'};
    constexpr qint64 kWindow = qint64{1024} * 1024;
    qint64 at = from;
    while (at + kFrame <= size) {
        const qint64 count = std::min(kWindow, size - at);
        const char* window = in.bytes(at, count);
        if (!window)
            return -1;
        const void* found = ::memmem(window, size_t(count), kMarkBytes, 4);
        if (!found) {
            at += count - 3; // a mark may straddle two windows
            continue;
        }
        const qint64 candidate = at + (static_cast<const char*>(found) - window);
        EntryInfo e;
        if (intactEntry(in, candidate, e) > 0)
            return candidate;
        at = candidate + 1;
    }
    return -1;
}

// Reads the entries from index.end on. Damage costs only the entries it
// touches: the scan goes on at the next whole entry. What no whole entry
// follows is a tail: what a cut leaves while entries are appended, or
// damage at the end. Only a file that is not a history at all, or that
// cannot be read, is Damaged.
Scan scan(int fd, qint64 size, Index& index, const QString& path)
{
    if (index.end == 0) {
        if (size == 0)
            return Scan::Whole;
        if (size < kHeader)
            return Scan::Tail;
        char h[kHeader];
        if (!readAt(fd, h, kHeader, 0) || QByteArray(h, 12) != header().left(12))
            return Scan::Damaged;
        index.end = kHeader;
    }
    Ahead in(fd, size);
    qint64 at = index.end;
    while (at < size) {
        EntryInfo e;
        if (const qint64 length = intactEntry(in, at, e)) {
            index.add(e);
            at += length;
            index.end = at;
            continue;
        }
        const qint64 next = nextIntact(in, at + 1, size);
        if (in.failed())
            return Scan::Damaged;
        if (next < 0)
            return Scan::Tail;
        qCWarning(lcHistory).noquote() << path << "has" << (next - at) << "damaged bytes at" << at
                                       << "- skipped to the next whole entry";
        at = next;
        index.end = at;
    }
    return Scan::Whole;
}

// Sets the damaged history aside under a name of its own, for whoever looks
// into it; a new one is started. What stands there is renamed, a link as a
// link: nothing is followed.
bool setAside(const QString& archivePath, const char* why, QString& cause)
{
    const QByteArray from = QFile::encodeName(CardHistory::historyPath(archivePath));
    for (int i = 1; i <= 999; ++i) {
        const QByteArray to = QFile::encodeName(CardHistory::setAsidePath(archivePath, i));
        struct stat st {};
        if (::lstat(to.constData(), &st) == 0)
            continue;
        if (errno != ENOENT || ::rename(from.constData(), to.constData()) == -1) {
            cause = systemError(errno);
            return false;
        }
        qCWarning(lcHistory).noquote() << QFile::decodeName(from) << why << "- set aside as" << QFile::decodeName(to);
        return true;
    }
    cause = QStringLiteral("999 histories are set aside already");
    return false;
}

// The index of the open history file, brought up to date. A tail that no
// whole entry follows is cut off when `repair` (the writer holds the
// exclusive lock); a file that is no history comes back as false.
bool refresh(int fd, const QString& path, Index& index, bool repair)
{
    struct stat st {};
    if (::fstat(fd, &st) == -1)
        return false;
    if (st.st_dev != index.dev || st.st_ino != index.ino || st.st_size < index.end) {
        index = Index{};
        index.dev = st.st_dev;
        index.ino = st.st_ino;
    }
    switch (scan(fd, st.st_size, index, path)) {
    case Scan::Whole: return true;
    case Scan::Damaged: return false;
    case Scan::Tail:
        if (repair) {
            qCWarning(lcHistory).noquote() << path << "ends in an entry cut while it was written, or damaged: cut off";
            if (::ftruncate(fd, off_t(index.end)) == -1 || !flush(fd))
                fail("cannot cut the unfinished entry off", path);
        }
        return true;
    }
    return true;
}

// The SHA-1 of the open file `fd`, empty when it cannot be read (errno
// says why).
QByteArray hashOf(int fd)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0;;) {
        ssize_t r;
        do
            r = ::pread(fd, piece.data(), size_t(piece.size()), off_t(at));
        while (r == -1 && errno == EINTR);
        if (r == -1)
            return {};
        if (r == 0)
            return hash.result();
        hash.addData(QByteArrayView(piece.constData(), qsizetype(r)));
        at += r;
    }
}

// The same for a photo this process may have hashed before, known by its
// identity on disk.
QByteArray hashOf(int fd, const struct stat& st)
{
    const FileKey key{st.st_dev, st.st_ino, qint64(st.st_size),
                      qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    {
        const std::lock_guard<std::mutex> guard(g_hashMutex);
        const auto found = g_hashes.find(key);
        if (found != g_hashes.end())
            return found->second;
    }
    QByteArray result = hashOf(fd);
    if (result.isEmpty())
        return {};
    const std::lock_guard<std::mutex> guard(g_hashMutex);
    g_hashes[key] = result;
    return result;
}

// Copies the open file `from` to `temporary`, flushed. The copy shares the
// source's blocks where the file system can (a reflink): writing either
// file later copies what it changes, so the copy never follows the live
// photo as a second name for it would. Elsewhere the bytes are copied.
bool copyWhole(int from, const QString& temporary, QString& cause)
{
    const QByteArray name = QFile::encodeName(temporary);
    // Whatever stands at the name is ours to replace, never to write through.
    if (::unlink(name.constData()) == -1 && errno != ENOENT) {
        cause = systemError(errno);
        return false;
    }
    Fd out(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0) {
        cause = systemError(errno);
        return false;
    }
    bool ok = ::ioctl(out.get(), FICLONE, from) == 0;
    if (!ok) {
        ok = true;
        QByteArray piece(1 << 20, Qt::Uninitialized);
        for (qint64 at = 0; ok;) {
            ssize_t r;
            do
                r = ::pread(from, piece.data(), size_t(piece.size()), off_t(at));
            while (r == -1 && errno == EINTR);
            if (r == 0)
                break;
            ok = r > 0 && writeAt(out.get(), piece.constData(), r, at);
            at += r;
        }
    }
    ok = ok && flush(out.get());
    if (!ok) {
        cause = systemError(errno);
        out.reset();
        ::unlink(name.constData());
    }
    return ok;
}

QByteArray makePayload(const CardHistory::Change& change, CardHistory::Kind kind, qint64 when,
                       const PhotoRef (&photos)[2])
{
    QByteArray p;
    p.reserve(qsizetype(kFixedPayload + change.before.size()));
    p.append(char(kind));
    p.append('\0');
    put32(p, quint32(change.number));
    put64(p, quint64(when));
    put32(p, change.journalId);
    for (const PhotoRef& ref : photos) {
        p.append(ref.present ? '\1' : '\0');
        p += ref.present ? ref.hash : QByteArray(20, '\0');
        put64(p, quint64(ref.size));
    }
    put32(p, quint32(change.before.size()));
    const QByteArray packed = change.before.isEmpty() ? QByteArray() : qCompress(change.before, 6);
    put32(p, quint32(packed.size()));
    p += packed;
    return p;
}

// Photos of the archive's cards: in its folder's "Foto_Modellini".
qint64 collectionPhotoBytes(const QString& archivePath)
{
    const QFileInfo archive(archivePath);
    const QString name = archive.completeBaseName().trimmed();
    qint64 bytes = archive.size();
    const QDir folder(archive.absolutePath() + QStringLiteral("/Foto_Modellini"));
    for (const QFileInfo& f : folder.entryInfoList(
             {name + QStringLiteral("_Foto_A_*.jpg"), name + QStringLiteral("_Foto_B_*.jpg")}, QDir::Files))
        bytes += f.size();
    return bytes;
}

// Makes the history's photo folder. A link planted there is removed, not
// followed: the kept photos go into a folder of the history's own.
void makePhotosFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        QString cause = QStringLiteral("not a folder");
        if (S_ISREG(st.st_mode) || !RegularFile::clearForWriting(folder, &cause))
            failWith("cannot create the history's photo folder", folder, cause);
    }
    if (::mkdir(name.constData(), 0777) == -1 && errno != EEXIST)
        fail("cannot create the history's photo folder", folder);
}

// Histories written before kept photos were copies hold some as second
// names of the live files: each becomes a copy of its own, once a process
// first writes the history.
void unshareKeptPhotos(const QString& folder)
{
    if (RegularFile::isLink(folder))
        return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoSymLinks)) {
        const QString kept = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(kept).constData(), &st) == -1 || !S_ISREG(st.st_mode) || st.st_nlink < 2)
            continue;
        QString cause;
        const Fd in(RegularFile::openDescriptor(kept, RegularFile::Links::NoFollow, &cause));
        const QString temporary = dir.filePath(QStringLiteral(".part"));
        if (in.get() < 0 || !copyWhole(in.get(), temporary, cause)
            || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(kept).constData()) == -1) {
            if (cause.isEmpty())
                cause = systemError(errno);
            qCWarning(lcHistory).noquote() << kept << "still shares its bytes with a live photo:" << cause;
        }
    }
}

} // namespace

namespace CardHistory {

QString historyPath(const QString& archivePath)
{
    return archivePath + QStringLiteral("-history");
}

QString photosFolder(const QString& archivePath)
{
    return archivePath + QStringLiteral("-history-photos");
}

QString setAsidePath(const QString& archivePath, int n)
{
    return historyPath(archivePath) + QStringLiteral(".%1").arg(n);
}

QString cardPhotoPath(const QString& archivePath, bool photoB, qint32 n)
{
    const QFileInfo archive(archivePath);
    return archive.absolutePath() + QStringLiteral("/Foto_Modellini/") + archive.completeBaseName().trimmed()
           + (photoB ? QStringLiteral("_Foto_B_") : QStringLiteral("_Foto_A_")) + QString::number(n)
           + QStringLiteral(".jpg");
}

bool setEnabled(bool enabled)
{
    return g_enabled.exchange(enabled);
}

bool enabled()
{
    return g_enabled.load();
}

qint64 setMinimumLimit(qint64 bytes)
{
    return g_minimumLimit.exchange(bytes);
}

struct TRecorder::Private {
    QString archive;
    QString path;
    QString photos;
    Fd fd;
    QByteArray pending;
    std::vector<EntryInfo> pendingInfo;
    bool newPhotos = false;
};

TRecorder::TRecorder(const QString& archivePath) : d(std::make_unique<Private>())
{
    d->archive = archivePath;
    d->path = historyPath(archivePath);
    d->photos = photosFolder(archivePath);
    const QByteArray name = QFile::encodeName(d->path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A pipe, a device or a link where the history belongs is no
        // history: it is set aside like a damaged one, never opened or
        // followed. A folder there stops the save.
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            QString cause;
            if (!setAside(archivePath, "is not a regular file", cause))
                failWith("cannot set aside what stands at the history's place", d->path, cause);
            continue;
        }
        bool created = false;
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd == -1 && errno == ENOENT) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
            created = fd >= 0;
        }
        if (fd == -1)
            fail("cannot open the history", d->path);
        d->fd.reset(fd);
        if (::fstat(fd, &st) == -1)
            fail("cannot open the history", d->path);
        if (!S_ISREG(st.st_mode))
            failWith("cannot open the history", d->path, kNotRegular);
        if (st.st_size == 0) {
            const QByteArray h = header();
            if (!writeAt(fd, h.constData(), h.size(), 0) || !flush(fd))
                fail("cannot write the history", d->path);
            if (created && !flushFolder(QFileInfo(d->path).absolutePath()))
                fail("cannot flush the history's folder", d->path);
        }
        const std::lock_guard<std::mutex> guard(g_indexMutex);
        Index& index = g_indexes[d->path];
        const bool firstLook = index.end == 0 || index.dev != st.st_dev || index.ino != st.st_ino;
        if (refresh(fd, d->path, index, true)) {
            // A header cut short by a cut was cut off with it.
            if (index.end < kHeader) {
                const QByteArray h = header();
                if (::ftruncate(fd, 0) == -1 || !writeAt(fd, h.constData(), h.size(), 0) || !flush(fd))
                    fail("cannot write the history", d->path);
                index.end = kHeader;
            }
            if (firstLook)
                unshareKeptPhotos(d->photos);
            return;
        }
        g_indexes.erase(d->path);
        d->fd.reset();
        // Damage never stops a save: the history starts afresh.
        QString cause;
        if (!setAside(archivePath, "is damaged", cause))
            failWith("cannot set the damaged history aside", d->path, cause);
    }
    failWith("cannot start the history afresh", d->path, QStringLiteral("damaged again once set aside"));
}

TRecorder::~TRecorder() = default;

void TRecorder::keep(const Change& change, Kind kind)
{
    PhotoRef photos[2];
    // A card that is new had no photos before it: whatever lies under its
    // number is written after it, or left from elsewhere. Not looking saves
    // two file checks a card on a big import.
    for (int b = 0; b < (kind == Kind::Added ? 0 : 2); ++b) {
        const QString photo = cardPhotoPath(d->archive, b == 1, change.number);
        struct stat st {};
        if (::stat(QFile::encodeName(photo).constData(), &st) == -1 || !S_ISREG(st.st_mode))
            continue; // no photo: the version has none
        QString cause;
        const Fd in(RegularFile::openDescriptor(photo, RegularFile::Links::Follow, &cause));
        if (in.get() < 0)
            failWith("cannot read the photo", photo, cause);
        if (::fstat(in.get(), &st) == -1)
            fail("cannot read the photo", photo);
        QByteArray hash = hashOf(in.get(), st);
        if (hash.isEmpty())
            fail("cannot read the photo", photo);
        QString kept = d->photos + QLatin1Char('/') + hashName(hash);
        if (!RegularFile::isRegular(kept)) {
            makePhotosFolder(d->photos);
            // A copy, never a second name: a photo edited in place by
            // another program must not change the versions kept of it.
            const QString temporary = d->photos + QStringLiteral("/.part");
            if (!copyWhole(in.get(), temporary, cause))
                failWith("cannot keep the photo", photo, cause);
            // Named after what was copied, should the photo have changed
            // since it was read.
            const Fd copy(RegularFile::openDescriptor(temporary, RegularFile::Links::NoFollow, &cause));
            if (copy.get() < 0)
                failWith("cannot keep the photo", temporary, cause);
            hash = hashOf(copy.get());
            if (hash.isEmpty() || ::fstat(copy.get(), &st) == -1)
                fail("cannot keep the photo", temporary);
            kept = d->photos + QLatin1Char('/') + hashName(hash);
            if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(kept).constData()) == -1)
                fail("cannot keep the photo", kept);
            d->newPhotos = true;
        }
        photos[b] = PhotoRef{true, hash, qint64(st.st_size)};
    }
    EntryInfo info;
    info.number = change.number;
    info.kind = kind;
    info.when = QDateTime::currentMSecsSinceEpoch();
    info.journalId = change.journalId;
    info.photos[0] = photos[0];
    info.photos[1] = photos[1];
    const QByteArray f = frame(makePayload(change, kind, info.when, photos));
    info.length = f.size();
    d->pending += f;
    d->pendingInfo.push_back(info);
}

bool TRecorder::endsWith(quint32 journalId)
{
    const std::lock_guard<std::mutex> guard(g_indexMutex);
    const Index& index = g_indexes[d->path];
    return !index.entries.empty() && index.entries.back().journalId == journalId;
}

namespace {

// Which entries belong to a card that lives: newest first, a card's
// entries up to the one that added it, unless its newest entry is an undo
// that took it away. Older lives, and the cards an undo took away, hold
// only what no card on the sheet can go back to.
std::vector<bool> livingEntries(const std::vector<EntryInfo>& entries)
{
    enum class Life : quint8 { Living, Undone, Past };
    std::vector<bool> living(entries.size(), false);
    std::unordered_map<qint32, Life> lives;
    for (size_t i = entries.size(); i-- > 0;) {
        const EntryInfo& e = entries[i];
        const auto found = lives.find(e.number);
        Life life;
        if (found == lives.end())
            life = e.kind == Kind::Undone ? Life::Undone : Life::Living;
        else
            life = found->second == Life::Living && e.kind == Kind::Undone ? Life::Past : found->second;
        living[i] = life == Life::Living;
        lives[e.number] = e.kind == Kind::Added ? Life::Past : life;
    }
    return living;
}

// Rewrites the history with its newest entries only: each card's last
// MaxVersionsPerCard, and no more, oldest first, than fit `target` bytes
// with the photos they keep. The cards that live come first; the entries
// of cards an undo took away only fill what room is left, so that a large
// import taken back never pushes out the versions of the cards there are.
// Photo files no entry keeps go.
void bound(int fd, const QString& path, const QString& photos, Index& index, qint64 target)
{
    std::vector<bool> keepEntry(index.entries.size(), false);
    const std::vector<bool> living = livingEntries(index.entries);
    std::unordered_map<qint32, int> perCard;
    std::set<QByteArray> counted;
    qint64 total = kHeader;
    for (const bool livingPass : {true, false}) {
        for (size_t i = index.entries.size(); i-- > 0;) {
            if (living[i] != livingPass)
                continue;
            const EntryInfo& e = index.entries[i];
            if (++perCard[e.number] > MaxVersionsPerCard)
                continue;
            qint64 cost = e.length;
            for (const PhotoRef& ref : e.photos)
                if (ref.present && !counted.count(ref.hash))
                    cost += ref.size;
            if (total + cost > target)
                break; // this one and every older one of the pass go
            total += cost;
            for (const PhotoRef& ref : e.photos)
                if (ref.present)
                    counted.insert(ref.hash);
            keepEntry[i] = true;
        }
    }

    const QString temporary = path + QStringLiteral(".new");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // Whatever stands at the temporary name is ours to replace, never to write through.
    if (::unlink(temporaryName.constData()) == -1 && errno != ENOENT)
        fail("cannot bound the history", temporary);
    Fd out(::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0)
        fail("cannot bound the history", temporary);
    QByteArray kept = header();
    for (size_t i = 0; i < index.entries.size(); ++i) {
        if (!keepEntry[i])
            continue;
        const EntryInfo& e = index.entries[i];
        const qsizetype at = kept.size();
        kept.resize(at + qsizetype(e.length));
        if (!readAt(fd, kept.data() + at, e.length, e.offset))
            fail("cannot read the history", path);
    }
    if (!writeAt(out.get(), kept.constData(), kept.size(), 0) || !flush(out.get())) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        errno = error;
        fail("cannot bound the history", temporary);
    }
    out.reset();
    if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == -1)
        fail("cannot bound the history", path);
    flushFolder(QFileInfo(path).absolutePath());

    // Anything else in the photo folder goes, a link as a link; never what
    // a link there leads to.
    if (!RegularFile::isLink(photos)) {
        const QDir folder(photos);
        for (const QString& name :
             folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString file = folder.filePath(name);
            const QByteArray hash = QByteArray::fromHex(name.left(40).toLatin1());
            if (counted.count(hash) && name == hashName(hash) && RegularFile::isRegular(file))
                continue;
            ::unlink(QFile::encodeName(file).constData()); // a folder of someone else's stays
        }
    }
    index = Index{};
    QString cause;
    const Fd again(RegularFile::openDescriptor(path, RegularFile::Links::NoFollow, &cause));
    if (again.get() < 0)
        failWith("cannot read the bounded history", path, cause);
    if (!refresh(again.get(), path, index, false))
        failWith("cannot read the bounded history", path, QStringLiteral("not a history"));
}

} // namespace

void TRecorder::commit(std::optional<qint64> cutAfter)
{
    if (d->pending.isEmpty())
        return;
    if (d->newPhotos && !flushFolder(d->photos))
        fail("cannot flush the history's photo folder", d->photos);
    const std::lock_guard<std::mutex> guard(g_indexMutex);
    Index& index = g_indexes[d->path];
    const qint64 end = index.end;
    if (cutAfter) {
        writeAt(d->fd.get(), d->pending.constData(), std::clamp<qint64>(*cutAfter, 0, d->pending.size()), end);
        index = Index{}; // read again from the file
        return;
    }
    if (!writeAt(d->fd.get(), d->pending.constData(), d->pending.size(), end) || !flush(d->fd.get())) {
        const int saved = errno;
        // The entry must not outlive the write it was for.
        if (::ftruncate(d->fd.get(), off_t(end)) == 0)
            flush(d->fd.get());
        index = Index{};
        errno = saved;
        fail("cannot write the history", d->path);
    }
    qint64 at = end;
    for (EntryInfo& e : d->pendingInfo) {
        e.offset = at;
        at += e.length;
        index.add(e);
    }
    index.end = at;
    d->pending.clear();
    d->pendingInfo.clear();

    // The size bound follows the collection as it is now, so it is worked
    // out again at each commit: an import taken back has shrunk the archive
    // the bound was once taken from. It needs the photo folder listed, so
    // only once the history is past the least it may always hold.
    const qint64 minimum = g_minimumLimit.load();
    const qint64 size = index.end + index.photoBytes();
    const qint64 limit = size > minimum ? std::max(minimum, collectionPhotoBytes(d->archive) / 10) : minimum;
    const qint64 supersededBytes = index.superseded * (index.end / qint64(std::max<size_t>(1, index.entries.size())));
    if (size > limit)
        bound(d->fd.get(), d->path, d->photos, index, limit - limit / 10);
    else if (supersededBytes > std::max<qint64>(kSupersededSlack, index.end / 2))
        bound(d->fd.get(), d->path, d->photos, index, limit);
}

int dropTrailing(const QString& archivePath, quint32 journalId, Kind kind)
{
    // Opened as a write opens it: a half-written entry cut off, damage set aside.
    const TRecorder ready(archivePath);
    const QString path = historyPath(archivePath);
    const Fd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0)
        fail("cannot open the history", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) == -1)
        fail("cannot open the history", path);
    if (!S_ISREG(st.st_mode))
        failWith("cannot open the history", path, kNotRegular);
    const std::lock_guard<std::mutex> guard(g_indexMutex);
    Index& index = g_indexes[path];
    if (!refresh(fd.get(), path, index, true))
        failWith("cannot read the history", path, QStringLiteral("not a history"));
    size_t kept = index.entries.size();
    while (kept > 0 && index.entries[kept - 1].journalId == journalId && index.entries[kept - 1].kind == kind)
        --kept;
    const int dropped = int(index.entries.size() - kept);
    if (dropped == 0)
        return 0;
    // Photo files only those entries kept go at the next bounding.
    if (::ftruncate(fd.get(), off_t(index.entries[kept].offset)) == -1 || !flush(fd.get())) {
        index = Index{};
        fail("cannot take entries back from the history", path);
    }
    index = Index{}; // read again from the file
    return dropped;
}

namespace {

// The entries `pick` chooses from the index, in the order it gives them.
std::vector<TVersion> read(const QString& archivePath,
                           const std::function<std::vector<size_t>(const std::vector<EntryInfo>&)>& pick)
{
    std::vector<TVersion> result;
    TArchivio archive;
    archive.ApriArchivio(archivePath);
    archive.ConBloccoCondiviso([&] {
        const QString path = historyPath(archivePath);
        QString cause;
        const Fd fd(RegularFile::openDescriptor(path, RegularFile::Links::NoFollow, &cause));
        if (fd.get() < 0) {
            // None yet is the usual case; anything else stands where no
            // history is, and has none.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                qCWarning(lcHistory).noquote() << path << "cannot be read:" << cause;
            return;
        }
        const std::lock_guard<std::mutex> guard(g_indexMutex);
        Index& index = g_indexes[path];
        if (!refresh(fd.get(), path, index, false)) {
            g_indexes.erase(path);
            return;
        }
        const QString photos = photosFolder(archivePath);
        for (const size_t i : pick(index.entries)) {
            const EntryInfo& e = index.entries[i];
            QByteArray f(qsizetype(e.length), '\0');
            if (!readAt(fd.get(), f.data(), e.length, e.offset))
                continue;
            EntryInfo again;
            TVersion v;
            if (!parse(f.constData() + 8, e.length - kFrame, again, &v.record))
                continue;
            v.id = e.offset;
            v.kind = e.kind;
            v.journalId = e.journalId;
            v.when = QDateTime::fromMSecsSinceEpoch(e.when).toLocalTime();
            if (e.photos[0].present)
                v.photoA = photos + QLatin1Char('/') + hashName(e.photos[0].hash);
            if (e.photos[1].present)
                v.photoB = photos + QLatin1Char('/') + hashName(e.photos[1].hash);
            result.push_back(std::move(v));
        }
    });
    archive.ChiudiArchivio();
    return result;
}

} // namespace

std::vector<TVersion> versions(const QString& archivePath, qint32 n)
{
    // Versions belong to a card's life: newest first, back to the entry that
    // added the card. An undo that took a card away ends a life, so a new
    // card appended under the same number starts with nothing.
    return read(archivePath, [n](const std::vector<EntryInfo>& entries) {
        std::vector<size_t> chosen;
        for (size_t i = entries.size(); i-- > 0 && chosen.size() < size_t(MaxVersionsPerCard);) {
            const EntryInfo& e = entries[i];
            if (e.number != n)
                continue;
            if (e.kind == Kind::Undone && !chosen.empty())
                break;
            chosen.push_back(i);
            if (e.kind == Kind::Added)
                break;
        }
        return chosen;
    });
}

std::vector<TVersion> allEntries(const QString& archivePath)
{
    return read(archivePath, [](const std::vector<EntryInfo>& entries) {
        std::vector<size_t> all(entries.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        return all;
    });
}

qint64 sizeOnDisk(const QString& archivePath)
{
    struct stat st {};
    qint64 size = ::lstat(QFile::encodeName(historyPath(archivePath)).constData(), &st) == 0 ? st.st_size : 0;
    const QDir folder(photosFolder(archivePath));
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::NoSymLinks))
        size += f.size();
    return size;
}

bool restore(const QString& archivePath, qint32 n, const TVersion& version)
{
    TScheda record;
    if (version.record.size() != TScheda::Dimensione)
        throw EArchivioError(
            TFailure{TFailure::Operation::History, archivePath, QStringLiteral("the version is damaged")});
    record.ImpostaByte(version.record);
    TArchivio archive;
    archive.ApriArchivio(archivePath);
    archive.RegistraStoria(Kind::Restored);
    archive.ScriviScheda(n, record);
    archive.ChiudiArchivio();
    // The card is back; its photos follow, each whole or not at all, each
    // a regular file of its own: a link at the photo's place is replaced,
    // never written through (SaveFile), and a card without the photo has
    // nothing there, link or file.
    bool ok = true;
    const QString kept[2] = {version.photoA, version.photoB};
    for (int b = 0; b < 2; ++b) {
        const QString target = cardPhotoPath(archivePath, b == 1, n);
        if (kept[b].isEmpty()) {
            ok = (::unlink(QFile::encodeName(target).constData()) == 0 || errno == ENOENT) && ok;
            continue;
        }
        QString cause;
        QFile source;
        if (!RegularFile::openForReading(source, kept[b], RegularFile::Links::NoFollow, &cause)) {
            qCWarning(lcHistory).noquote() << kept[b] << "cannot be read:" << cause;
            ok = false;
            continue;
        }
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && SaveFile::writeWhole(target, source.readAll()) && ok;
    }
    return ok;
}

} // namespace CardHistory

#include "core/archive/RegularFile.h"

#include <QDir>
#include <QFile>

#include "core/archive/Failure.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNotRegular = QStringLiteral("not a regular file");

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

void say(QString* cause, const QString& text)
{
    if (cause)
        *cause = text;
}

bool lstatOf(const QString& path, struct stat& st)
{
    return ::lstat(native(path).constData(), &st) == 0;
}

// Removes a folder's entries and then the folder, each looked at with lstat
// so that a link is removed, not entered.
bool removeEntry(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return false;
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        ok = removeEntry(path + '/' + name) && ok;
    }
    ::closedir(dir);
    return (::rmdir(path.constData()) == 0 || errno == ENOENT) && ok;
}

} // namespace

namespace RegularFile {

int openDescriptor(const QString& path, Links links, QString* cause)
{
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (links == Links::NoFollow)
        flags |= O_NOFOLLOW;
    int fd;
    do
        fd = ::open(native(path).constData(), flags);
    while (fd == -1 && errno == EINTR);
    if (fd == -1) {
        // O_NOFOLLOW on a link answers ELOOP: say what it is.
        say(cause, errno == ELOOP && links == Links::NoFollow ? kNotRegular : systemError(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        say(cause, systemError(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        say(cause, kNotRegular);
        ::close(fd);
        return -1;
    }
    // A regular file never blocks; reads go on as usual.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool openForReading(QFile& file, const QString& path, Links links, QString* cause)
{
    const int fd = openDescriptor(path, links, cause);
    if (fd == -1)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        say(cause, deviceError(file));
        ::close(fd);
        return false;
    }
    return true;
}

bool isRegular(const QString& path, Links links)
{
    struct stat st {};
    const QByteArray name = native(path);
    const int result = links == Links::Follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    return result == 0 && S_ISREG(st.st_mode);
}

bool exists(const QString& path)
{
    struct stat st {};
    return lstatOf(path, st);
}

bool isLink(const QString& path)
{
    struct stat st {};
    return lstatOf(path, st) && S_ISLNK(st.st_mode);
}

bool clearForWriting(const QString& path, QString* cause)
{
    struct stat st {};
    if (!lstatOf(path, st)) {
        if (errno == ENOENT)
            return true;
        say(cause, systemError(errno));
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    if (S_ISDIR(st.st_mode)) {
        say(cause, kNotRegular);
        return false;
    }
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT) {
        say(cause, systemError(errno));
        return false;
    }
    return true;
}

bool isStrictlyInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString inner = QDir::cleanPath(QDir(path).absolutePath());
    QString outer = QDir::cleanPath(QDir(folder).absolutePath());
    if (!outer.endsWith(QLatin1Char('/')))
        outer += QLatin1Char('/');
    return inner.size() > outer.size() && inner.startsWith(outer);
}

bool removeTree(const QString& path, const QString& folder)
{
    if (!isStrictlyInside(path, folder))
        return false;
    // No folder on the way down from `folder` may be a link either: removing
    // "<folder>/link/x" would remove x where the link leads.
    const QString outer = QDir::cleanPath(QDir(folder).absolutePath());
    const QString inner = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList steps = inner.mid(outer.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walked = outer;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        walked += QLatin1Char('/') + steps[i];
        struct stat st {};
        if (!lstatOf(walked, st))
            return errno == ENOENT;
        if (!S_ISDIR(st.st_mode))
            return false;
    }
    return removeEntry(native(inner));
}

} // namespace RegularFile

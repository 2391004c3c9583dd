#include "core/system/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include "core/archive/Failure.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "miniarca.instance")

namespace {

// One line each way: "OPEN <file>" (the file may be empty), answered "OK".
constexpr char kOpen[] = "OPEN ";
constexpr char kOk[] = "OK\n";
// Longer than any answer of ours: a peer that sends more is not the program.
constexpr qint64 kLongestAnswer = 16;

// Whether `path`, looked at itself (a link is not followed), is a folder of
// this user that no one else may enter or write; otherwise `cause` says why.
bool isOursAlone(const QString& path, QString& cause)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        cause = systemError(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode))
        cause = QStringLiteral("not a folder");
    else if (st.st_uid != ::geteuid())
        cause = QStringLiteral("owned by user %1").arg(st.st_uid);
    else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        cause = QStringLiteral("open to other users (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    else
        return true;
    return false;
}

// Whether the process at the other end of the connected socket `descriptor`
// runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return descriptor >= 0 && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && size == sizeof peer && peer.uid == ::geteuid();
}

} // namespace

namespace SingleInstance {

QString socketFolder(QString* cause)
{
    QString why;
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && isOursAlone(runtime, why))
        return QDir::cleanPath(runtime);

    // No runtime folder of this user's: one of our own in the shared
    // temporary folder, where anyone could have made that name first.
    QString temporary = QFile::decodeName(qgetenv("TMPDIR"));
    if (!QDir::isAbsolutePath(temporary))
        temporary = QStringLiteral("/tmp");
    QString folder = QDir::cleanPath(temporary) + QStringLiteral("/miniarca-%1").arg(::geteuid());
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        why = systemError(errno);
    } else if (isOursAlone(folder, why)) {
        return folder;
    }
    qCWarning(lcInstance).noquote() << "socket folder" << folder << "refused -" << why;
    if (cause)
        *cause = why;
    return {};
}

QString serverName(const QString& programFolder)
{
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return {};
    QString program = QDir(programFolder).canonicalPath();
    if (program.isEmpty())
        program = QDir(programFolder).absolutePath();
    const QByteArray digest = QCryptographicHash::hash(program.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return folder + QStringLiteral("/miniarca-%1").arg(QString::fromLatin1(digest));
}

bool handOver(const QString& name, const QString& file, std::chrono::milliseconds wait)
{
    if (name.isEmpty())
        return false;
    const QDeadlineTimer deadline(wait);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false; // nobody there, or a socket nobody listens on
    // The file goes only to a program of this user: whoever else answers
    // there is neither told the file nor obeyed.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        qCWarning(lcInstance).noquote() << "socket" << name << "refused - another user listens on it";
        socket.abort();
        return false;
    }
    socket.write(QByteArray(kOpen) + file.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (answer.size() > kLongestAnswer || deadline.hasExpired()
            || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false; // connected, but the program there does not answer
        answer += socket.read(kLongestAnswer + 1 - answer.size());
    }
    return answer == kOk;
}

} // namespace SingleInstance

TInstanceServer::TInstanceServer(const QString& name, QObject* parent)
    : QObject(parent), m_name(name), m_server(new QLocalServer(this))
{
    // Only this user may connect; the folder already keeps others out.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::takeConnection);
}

bool TInstanceServer::listen()
{
    if (m_name.isEmpty())
        return false;
    if (m_server->listen(m_name))
        return true;
    // The name is held by a socket no program answers on (the caller tried
    // to hand over first): it is taken over.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void TInstanceServer::takeConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Another user's connection, or one more than a later start needs,
        // holds nothing: dropped before it is read.
        if (m_connections >= kMostConnections || !peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A line longer than this is no path: the bytes beyond it stay with
        // the sender instead of filling this program's memory.
        socket->setReadBufferSize(kLongestLine);
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(kIdleTime);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= kLongestLine) {
                    socket->abort();
                    socket->deleteLater();
                }
                return;
            }
            const QByteArray line = socket->readLine(kLongestLine + 1).chopped(1);
            if (!line.startsWith(kOpen)) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            socket->write(kOk);
            socket->flush();
            socket->disconnectFromServer();
            emit handedOver(QString::fromUtf8(line.mid(int(sizeof kOpen) - 1)));
        });
    }
}

// One running program per user and program folder: the folder its socket
// lives in, who may answer on the socket and who may talk to it, and what a
// connection may cost the program that listens.
//
// Another user is a child process that gives up root for `nobody`: the tests
// run as root here, and root passes every permission check, so the other
// user must not be root. The child uses plain system calls only.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/system/SingleInstance.h"

using namespace std::chrono_literals;

namespace {

// An environment variable set (or unset) for the length of a case.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

struct User {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Only root can become another user: run as anyone else, the rows that
// need one are skipped.
std::optional<User> nobody()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* entry = ::getpwnam("nobody");
    if (!entry || entry->pw_uid == 0)
        return std::nullopt;
    return User{entry->pw_uid, entry->pw_gid};
}

bool makeFolder(const QString& path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

sockaddr_un addressOf(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

// Reads what is there on `fd` until its end or `waitMs` without a byte.
void drain(int fd, char* buffer, size_t capacity, size_t& used, int waitMs)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return;
        const ssize_t n = ::read(fd, buffer + used, capacity - used);
        if (n <= 0)
            return;
        used += size_t(n);
        if (used == capacity)
            return;
    }
}

// A child process running as another user. It reports "R" once it is set up,
// then, when it is done, what it received; the parent may tell it to stop.
class OtherUser {
public:
    // What the child does, with the end of the stop pipe and of the report pipe.
    using Act = void (*)(const QByteArray& path, int stop, int report);

    OtherUser(const User& who, Act act, const QByteArray& path)
    {
        int stop[2];
        int report[2];
        if (::pipe2(stop, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(stop[1]);
            ::close(report[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0 || ::geteuid() == 0)
                ::_exit(2);
            act(path, stop[0], report[1]);
            ::_exit(0);
        }
        ::close(stop[0]);
        ::close(report[1]);
        m_stop = stop[1];
        m_report = report[0];
    }
    ~OtherUser()
    {
        finish();
        if (m_report >= 0)
            ::close(m_report);
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Whether the child got as far as its "R".
    bool ready()
    {
        char r = 0;
        pollfd p{m_report, POLLIN, 0};
        return m_pid > 0 && ::poll(&p, 1, 10000) == 1 && ::read(m_report, &r, 1) == 1 && r == 'R';
    }

    // Whether the child has ended by itself; it is then reaped.
    bool ended()
    {
        if (m_pid > 0 && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid <= 0;
    }

    // Tells the child to stop and gives what it reported.
    QByteArray finish()
    {
        if (m_stop >= 0) {
            ::close(m_stop);
            m_stop = -1;
        }
        QByteArray reported;
        char buffer[4096];
        ssize_t n;
        while (m_report >= 0 && (n = ::read(m_report, buffer, sizeof buffer)) > 0)
            reported.append(buffer, n);
        if (m_pid > 0)
            ::waitpid(m_pid, &m_status, 0);
        m_pid = -1;
        return reported;
    }

private:
    pid_t m_pid = -1;
    int m_stop = -1;
    int m_report = -1;
    int m_status = 0;
};

// The squatter: listens at `path` (making its folder first when that is
// missing), answers "OK" to whoever connects, and reports what it was sent.
void squat(const QByteArray& path, int stop, int report)
{
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    ::mkdir(folder.constData(), 0700);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (listening < 0 || ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening, 8) != 0 || ::write(report, "R", 1) != 1)
        ::_exit(3);
    char got[4096];
    size_t used = 0;
    for (;;) {
        pollfd p[2] = {{listening, POLLIN, 0}, {stop, POLLIN, 0}};
        if (::poll(p, 2, 20000) <= 0 || p[1].revents != 0)
            break;
        const int connection = ::accept(listening, nullptr, nullptr);
        if (connection < 0)
            continue;
        if (::write(connection, "OK\n", 3) != 3) {
            ::close(connection);
            continue;
        }
        drain(connection, got, sizeof got, used, 1000);
        ::close(connection);
    }
    if (used > 0 && ::write(report, got, used) != ssize_t(used))
        ::_exit(4);
}

// The intruder: connects to `path`, asks for a file to be opened, and
// reports what it was answered.
void intrude(const QByteArray& path, int, int report)
{
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (connection < 0 || ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::write(report, "R", 1) != 1)
        ::_exit(3);
    constexpr char kAsk[] = "OPEN /altrove/Intruso.dbm\n";
    if (::send(connection, kAsk, sizeof kAsk - 1, MSG_NOSIGNAL) < 0)
        return; // dropped before it could even ask
    char got[256];
    size_t used = 0;
    drain(connection, got, sizeof got, used, 5000);
    if (used > 0 && ::write(report, got, used) != ssize_t(used))
        ::_exit(4);
}

// Sends as much of an endless line as the socket takes now; true once the
// other end has dropped the connection.
bool sendUntilDropped(int fd, qint64& sent)
{
    static const QByteArray chunk(64 * 1024, 'x');
    for (;;) {
        const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
            if (sent > (qint64(256) << 20))
                return false; // read on and on: the bound does not hold
            continue;
        }
        return n < 0 && (errno == EPIPE || errno == ECONNRESET);
    }
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> scratch;
    // A runtime folder of this user, and a temporary folder open to all.
    QString runtime;
    QString temporary;
    std::unique_ptr<ScopedEnv> runtimeEnv;
    std::unique_ptr<ScopedEnv> temporaryEnv;

    QString programFolder() const { return scratch->filePath(QStringLiteral("Miniarca")); }

private slots:
    void init()
    {
        scratch = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/istanza-XXXXXX"));
        QVERIFY(scratch->isValid());
        // Another user must be able to reach the folders it is given.
        QVERIFY(makeFolder(scratch->path(), 0755));
        runtime = scratch->filePath(QStringLiteral("run"));
        temporary = scratch->filePath(QStringLiteral("tmp"));
        QVERIFY(makeFolder(runtime, 0700));
        QVERIFY(makeFolder(temporary, 01777));
        runtimeEnv = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime);
        temporaryEnv = std::make_unique<ScopedEnv>("TMPDIR", temporary);
    }

    void cleanup()
    {
        runtimeEnv.reset();
        temporaryEnv.reset();
        scratch.reset();
    }

    // ---- the folder ------------------------------------------------------

    // The runtime folder when it is this user's alone; otherwise a folder
    // of our own in the temporary folder, used only when it is a folder of
    // this user that no one else may enter.
    void theSocketFolder_data()
    {
        QTest::addColumn<QString>("runtimeFolder"); // "ours", "open", "none"
        QTest::addColumn<QString>("ownFolder");     // what stands at <TMPDIR>/miniarca-<uid> before
        QTest::addColumn<QString>("used");          // "runtime", "own", "" (refused)
        QTest::newRow("the runtime folder") << "ours"
                                            << "missing"
                                            << "runtime";
        QTest::newRow("no runtime folder: ours is made") << "none"
                                                         << "missing"
                                                         << "own";
        QTest::newRow("a runtime folder open to all is passed over") << "open"
                                                                     << "missing"
                                                                     << "own";
        QTest::newRow("ours, made before") << "none"
                                           << "ours"
                                           << "own";
        QTest::newRow("ours, open to others") << "none"
                                              << "open"
                                              << "";
        QTest::newRow("another user's") << "none"
                                        << "another user's"
                                        << "";
        QTest::newRow("a link to a folder of ours") << "none"
                                                    << "link"
                                                    << "";
        QTest::newRow("a file") << "none"
                                << "file"
                                << "";
    }

    void theSocketFolder()
    {
        QFETCH(QString, runtimeFolder);
        QFETCH(QString, ownFolder);
        QFETCH(QString, used);
        const QString own = temporary + QStringLiteral("/miniarca-%1").arg(::geteuid());
        const QByteArray ownName = QFile::encodeName(own);
        if (runtimeFolder == QLatin1String("open"))
            QVERIFY(makeFolder(runtime, 01777));
        const ScopedEnv env("XDG_RUNTIME_DIR",
                            runtimeFolder == QLatin1String("none") ? std::nullopt : std::optional<QString>(runtime));
        if (ownFolder == QLatin1String("ours")) {
            QVERIFY(makeFolder(own, 0700));
        } else if (ownFolder == QLatin1String("open")) {
            QVERIFY(makeFolder(own, 0755));
        } else if (ownFolder == QLatin1String("another user's")) {
            QVERIFY(makeFolder(own, 0700));
            const std::optional<User> other = nobody();
            if (!other)
                QSKIP("another user can be played only when run as root");
            QCOMPARE(::chown(ownName.constData(), other->uid, other->gid), 0);
        } else if (ownFolder == QLatin1String("link")) {
            const QString mine = scratch->filePath(QStringLiteral("mia"));
            QVERIFY(makeFolder(mine, 0700));
            QVERIFY(QFile::link(mine, own));
        } else if (ownFolder == QLatin1String("file")) {
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QString cause;
        const QString folder = SingleInstance::socketFolder(&cause);
        const QString name = SingleInstance::serverName(programFolder());
        if (used.isEmpty()) {
            QVERIFY(folder.isEmpty());
            QVERIFY(!cause.isEmpty());
            QVERIFY(name.isEmpty());
            QVERIFY(!TInstanceServer(name).listen());
            QVERIFY(!SingleInstance::handOver(name, QStringLiteral("/x/Navi.dbm")));
            return;
        }
        QCOMPARE(folder, used == QLatin1String("runtime") ? runtime : own);
        QVERIFY(name.startsWith(folder + QLatin1Char('/')));
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 077, 0u);
        TInstanceServer server(name);
        QVERIFY(server.listen());
    }

    // ---- another user ------------------------------------------------------

    // Another user who took the name first, the folder in the temporary
    // folder or the socket itself: the program hands it nothing, and a
    // start that cannot use the folder listens nowhere rather than there.
    void aSquatterGetsNothing_data()
    {
        QTest::addColumn<bool>("folderTaken");
        QTest::newRow("the folder in the temporary folder") << true;
        QTest::newRow("the socket") << false;
    }

    void aSquatterGetsNothing()
    {
        QFETCH(bool, folderTaken);
        const std::optional<User> other = nobody();
        if (!other)
            QSKIP("another user can be played only when run as root, with a user nobody");
        QString name;
        std::unique_ptr<ScopedEnv> env;
        if (folderTaken) {
            // Where the program would listen without a runtime folder.
            const QString base = QFileInfo(SingleInstance::serverName(programFolder())).fileName();
            env = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", std::nullopt);
            name = temporary + QStringLiteral("/miniarca-%1/").arg(::geteuid()) + base;
        } else {
            // A socket of another user where one of ours was expected: a
            // folder open to all stands in for a file system that keeps no
            // owners.
            const QString shared = scratch->filePath(QStringLiteral("condivisa"));
            QVERIFY(makeFolder(shared, 0777));
            name = shared + QStringLiteral("/miniarca");
        }
        OtherUser squatter(*other, squat, QFile::encodeName(name));
        QVERIFY(squatter.ready());

        const QString file = QStringLiteral("/segreto/Navi.dbm");
        if (folderTaken) {
            QVERIFY(SingleInstance::socketFolder().isEmpty());
            QVERIFY(SingleInstance::serverName(programFolder()).isEmpty());
            QVERIFY(!TInstanceServer(SingleInstance::serverName(programFolder())).listen());
        }
        QVERIFY(!SingleInstance::handOver(folderTaken ? SingleInstance::serverName(programFolder()) : name, file));
        QCOMPARE(squatter.finish(), QByteArray());
    }

    // Another user reaching the program's socket (here made open to all, as
    // where the file system keeps no owners) is dropped unheard.
    void anotherUserIsNotHeard()
    {
        const std::optional<User> other = nobody();
        if (!other)
            QSKIP("another user can be played only when run as root, with a user nobody");
        const QString shared = scratch->filePath(QStringLiteral("condivisa"));
        QVERIFY(makeFolder(shared, 0777));
        const QString name = shared + QStringLiteral("/miniarca");
        TInstanceServer server(name);
        QVERIFY(server.listen());
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0777), 0);
        QSignalSpy spy(&server, &TInstanceServer::handedOver);

        OtherUser intruder(*other, intrude, QFile::encodeName(name));
        QVERIFY(intruder.ready());
        QTRY_VERIFY_WITH_TIMEOUT(intruder.ended(), 15000);
        QCOMPARE(intruder.finish(), QByteArray());
        QCOMPARE(spy.count(), 0);
    }

    // ---- this user -----------------------------------------------------------

    void aLaterStartHandsItsFileOver()
    {
        const QString name = SingleInstance::serverName(programFolder());
        TInstanceServer server(name);
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &TInstanceServer::handedOver);
        const QString file = QStringLiteral("/home/collezionista/Navi.dbm");
        auto handed = std::async(std::launch::async, [&] { return SingleInstance::handOver(name, file, 10s); });
        QTRY_VERIFY_WITH_TIMEOUT(handed.wait_for(0s) == std::future_status::ready, 15000);
        QVERIFY(handed.get());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), file);
    }

    // A line longer than any path is dropped once the bound is reached:
    // what lies past it is never read.
    void anEndlessLineIsDropped()
    {
        const QString name = SingleInstance::serverName(programFolder());
        TInstanceServer server(name);
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &TInstanceServer::handedOver);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        const sockaddr_un address = addressOf(QFile::encodeName(name));
        QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        QVERIFY(::send(fd, "OPEN ", 5, MSG_NOSIGNAL) == 5);
        qint64 sent = 5;
        QTRY_VERIFY_WITH_TIMEOUT(sendUntilDropped(fd, sent), 30000);
        ::close(fd);
        // What the sockets' own buffers hold beside the bound, nowhere near the line.
        QVERIFY2(sent < (qint64(16) << 20), qPrintable(QString::number(sent)));
        QCOMPARE(spy.count(), 0);
    }

    // Connections that say nothing are dropped after a few seconds; no more
    // than a few are held at once, and the program takes a later start once
    // the idle ones are gone.
    void idleConnectionsAreBoundedAndDropped_data()
    {
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a line") << QByteArray("OPEN /x/Navi");
    }

    void idleConnectionsAreBoundedAndDropped()
    {
        QFETCH(QByteArray, said);
        const QString name = SingleInstance::serverName(programFolder());
        TInstanceServer server(name);
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &TInstanceServer::handedOver);
        constexpr int kTried = TInstanceServer::kMostConnections + 4;
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < kTried; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(name);
            QVERIFY(idle.back()->waitForConnected(5000));
            if (!said.isEmpty())
                idle.back()->write(said);
        }
        const auto dropped = [&] {
            return int(std::count_if(idle.begin(), idle.end(),
                                     [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(dropped(), kTried - TInstanceServer::kMostConnections, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(dropped(), kTried, 30000);
        QCOMPARE(spy.count(), 0);

        auto handed = std::async(std::launch::async, [&] { return SingleInstance::handOver(name, {}, 10s); });
        QTRY_VERIFY_WITH_TIMEOUT(handed.wait_for(0s) == std::future_status::ready, 15000);
        QVERIFY(handed.get());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"

#pragma once
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

// One running program per user and program folder. The first start listens
// on a local socket; a later start hands it the collection it was given (or
// nothing, to bring the window forward) and ends, so that no second program
// works over the same files and no second password is asked. A first program
// that hangs, or a socket left behind by one that crashed, costs the later
// start only a short wait: then it starts normally and takes the name over.
//
// The socket lives in a folder no other user can enter, and each side checks
// that the other runs as the same user: another user on the machine can
// neither stand in for the first program (and be handed the file) nor send
// it files to open. Without such a folder the program runs on its own.
namespace SingleInstance {

// The folder the sockets live in: $XDG_RUNTIME_DIR when it is this user's
// alone, or else "miniarca-<user id>" in the temporary folder ($TMPDIR, or
// /tmp), made with no access for anyone else. Looked at without following a
// link: a folder there that is a link, another user's, or open to others is
// refused, and the text is empty (`cause`, when given, says why).
QString socketFolder(QString* cause = nullptr);

// The socket's path for this user and this program folder; empty when there
// is no folder fit for it.
QString serverName(const QString& programFolder);

// Gives `file` (an empty text: none) to the program listening on `name`;
// true when it took it. Nothing is sent to a program of another user. `wait`
// bounds the whole exchange.
bool handOver(const QString& name, const QString& file,
              std::chrono::milliseconds wait = std::chrono::milliseconds(2500));

} // namespace SingleInstance

// The first program's side: listens on the name and tells what each later
// start handed over. A connection from another user is dropped at once; one
// that sends a line longer than any path, or nothing for a few seconds, is
// dropped too, and only a few are kept open at a time.
class TInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(const QString& name, QObject* parent = nullptr);
    // Takes the name, over a stale socket too; false when it cannot (or
    // there is no name).
    bool listen();

    // The bounds on what a later start may send and hold.
    static constexpr qint64 kLongestLine = qint64{8} * 1024;
    static constexpr int kMostConnections = 16;
    static constexpr std::chrono::milliseconds kIdleTime{4000};

signals:
    // A later start: `file` is the collection it named, or empty.
    void handedOver(const QString& file);

private:
    void takeConnection();
    QString m_name;
    QLocalServer* m_server;
    int m_connections = 0;
};

#pragma once
// Things that can stand where the program expects a file of its own or of
// the collector's: a named pipe nobody writes to (a reading that waits for a
// writer would never end), a symbolic link to a file elsewhere (a write must
// not reach it), a symbolic link to a folder. Cases are tables over them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <sys/stat.h>

namespace NonRegularFiles {

enum class Kind { Fifo, LinkToFile, LinkToFolder };

// What a link's target holds before the case, and must hold after it.
inline const QByteArray kTargetBytes = QByteArrayLiteral("non toccare");

// The usual rows: one per kind, under the names the tables show.
inline void addRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a named pipe") << int(Kind::Fifo);
    QTest::newRow("a link to a file") << int(Kind::LinkToFile);
    QTest::newRow("a link to a folder") << int(Kind::LinkToFolder);
}

// Puts `kind` at `path` (its folder made first); a link leads into
// `elsewhere`, to a file holding kTargetBytes or to a folder. False when it
// could not be made.
inline bool plant(Kind kind, const QString& path, const QString& elsewhere)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !QDir().mkpath(elsewhere))
        return false;
    switch (kind) {
    case Kind::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Kind::LinkToFile: {
        QFile target(elsewhere + QStringLiteral("/bersaglio"));
        if (!target.open(QIODevice::WriteOnly) || target.write(kTargetBytes) != kTargetBytes.size())
            return false;
        target.close();
        return QFile::link(target.fileName(), path);
    }
    case Kind::LinkToFolder: {
        const QString folder = elsewhere + QStringLiteral("/cartella");
        return QDir().mkpath(folder) && QFile::link(folder, path);
    }
    }
    return false;
}

// Whether what a link led to is as plant() left it: the file's bytes, the
// folder empty.
inline bool targetUntouched(Kind kind, const QString& elsewhere)
{
    switch (kind) {
    case Kind::Fifo: return true;
    case Kind::LinkToFile: {
        QFile target(elsewhere + QStringLiteral("/bersaglio"));
        return target.open(QIODevice::ReadOnly) && target.readAll() == kTargetBytes;
    }
    case Kind::LinkToFolder:
        return QDir(elsewhere + QStringLiteral("/cartella"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    return false;
}

// Whether `path` is now a plain file (not a link, pipe or folder).
inline bool isPlainFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace NonRegularFiles

#pragma once
#include <QString>

class QFile;

// Every file the program opens, writes over or removes in its folders goes
// through here, because a folder can be shared or copied in from outside:
// a named pipe, a device or a symbolic link may stand where a file of ours
// is expected. A read never blocks on such a thing and never follows a link
// where it should not; a write makes a regular file, never writes through a
// link; a removal never crosses a link and never leaves the folder it is for.
namespace RegularFile {

enum class Links {
    Follow,   // a link to a regular file is read as that file (the collector's own files)
    NoFollow, // a link is refused (the program's own files)
};

// Opens `path` read-only: non-blocking while it is judged, and kept only if
// it is a regular file. On failure `cause` (when given) says why: the
// system's words, or "not a regular file".
bool openForReading(QFile& file, const QString& path, Links links = Links::NoFollow, QString* cause = nullptr);

// The same, as a descriptor (close it yourself); -1 on failure.
int openDescriptor(const QString& path, Links links = Links::NoFollow, QString* cause = nullptr);

// Whether `path` is a regular file; a link is one only when followed.
bool isRegular(const QString& path, Links links = Links::NoFollow);

// Whether anything stands at `path`, a dangling link included.
bool exists(const QString& path);

// Whether `path` is a symbolic link (whatever it points at, or nothing).
bool isLink(const QString& path);

// Makes `path` ready to be written as a regular file: a symbolic link, a
// named pipe, a socket or a device there is removed (the link itself, never
// what it points at). False when a folder stands there or the entry cannot
// be removed.
bool clearForWriting(const QString& path, QString* cause = nullptr);

// Whether `path` names something strictly inside `folder` (never the
// folder itself), judged on the cleaned names: "..", "." and doubled
// separators cannot lead out of it.
bool isStrictlyInside(const QString& path, const QString& folder);

// Removes `path` (a file, a link, or a folder with everything in it) only
// when it is strictly inside `folder`. A link is removed as a link: the
// removal never crosses into what it points at. True when nothing is left.
bool removeTree(const QString& path, const QString& folder);

} // namespace RegularFile

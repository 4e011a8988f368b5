// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/utilities.h"

#include "widgets/base/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <thread>

namespace tarsell {

namespace {

// Both separators are accepted and runs of them count as one, because paths are often
// formed as a folder ending with a separator followed by a name that begins with one.
QString normalizePath(const QString& path) {
    QString result;
    result.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i) == u'\\' ? QChar(u'/') : path.at(i);
#ifdef Q_OS_WIN
        const bool uncStart = i == 1 && result == QStringLiteral("/");
#else
        const bool uncStart = false;
#endif
        if (c == u'/' && result.endsWith(u'/') && !uncStart) {
            continue;
        }
        result.append(c);
    }
    return result;
}

// A file-name mask with the classic rules: "*" any run, "?" any one character, a final ".*"
// also matches names without an extension and a final "." admits only names without a dot.
// Letter case is ignored, as the file system of the original platform does.
class NameMask {
public:
    explicit NameMask(QString mask) {
        bool withoutDot = false;
        bool optionalExtension = false;
        if (mask.endsWith(QStringLiteral(".*"))) {
            optionalExtension = true;
            mask.chop(2);
        } else if (mask.endsWith(u'.') && mask != u"." && mask != u"..") {
            withoutDot = true;
            mask.chop(1);
        }
        const QString any = withoutDot ? QStringLiteral("[^.]") : QStringLiteral(".");
        QString pattern;
        for (const QChar c : mask) {
            if (c == u'*') {
                pattern += any + u'*';
            } else if (c == u'?') {
                pattern += any;
            } else {
                pattern += QRegularExpression::escape(QString(c));
            }
        }
        if (optionalExtension) {
            pattern += QStringLiteral("(\\..*)?");
        }
        expression_.setPattern(QRegularExpression::anchoredPattern(pattern));
        expression_.setPatternOptions(QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    }

    bool matches(const QString& name) const { return expression_.match(name).hasMatch(); }

private:
    QRegularExpression expression_;
};

// The platform lists a folder in no fixed order; sorting without regard to case (then by
// exact text, so equal names in other case keep one order) makes every result repeatable
// and gives the order the original file system returned.
void sortNames(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

// Entries of a folder of the given kind whose names match the mask. Without QDir::Hidden and
// QDir::System the platform's hidden entries (names beginning with "." on Unix), broken
// links, devices, pipes and sockets stay out.
QStringList matchingEntries(const QString& folder, const QString& mask, QDir::Filters kind) {
    const QString resolved = ResolvePathCase(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QDir dir(resolved);
    if (!dir.exists()) {
        return {};
    }
    const NameMask nameMask(mask);
    QStringList result;
    const QStringList entries = dir.entryList(kind | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : entries) {
        if (nameMask.matches(name)) {
            result.append(name);
        }
    }
    sortNames(result);
    return result;
}

// The entry of a folder whose name equals the given one without regard to case.
QString findIgnoringCase(const QString& folder, const QString& name) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    sortNames(entries);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return {};
}

bool g_endRequested = false;

void endWhenLoopRuns() {
    // Events processed outside any event loop (a splash window's refresh) would lose the
    // request; it waits for a loop that can end.
    if (QThread::currentThread()->loopLevel() == 0) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &endWhenLoopRuns,
                                  Qt::QueuedConnection);
        return;
    }
    QCoreApplication::exit(0);
}

}  // namespace

bool ShowModalForm(const std::function<std::unique_ptr<QDialog>()>& create) {
    const std::unique_ptr<QDialog> form = create();
    if (!form) {
        return false;
    }
    const int result = form->exec();
    return result == QDialog::Accepted || result == kModalYes;
}

QStringList ListFiles(const QString& folderOrMask) {
    const QString path = normalizePath(folderOrMask);
    if (path.isEmpty()) {
        return {};
    }
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString folder = path.left(cut + 1);
    QString mask = path.mid(cut + 1);
    if (mask.isEmpty()) {
        mask = QStringLiteral("*.*");
    }
    return matchingEntries(folder, mask, QDir::Files);
}

QStringList ListSubfolders(const QString& folder) {
    QString path = normalizePath(folder);
    if (path.isEmpty()) {
        return {};
    }
    // The classic call required the trailing separator and listed garbage without it; the
    // folder is meant either way.
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    // "*." admits only names without a dot: a copy such as "db.old" is never listed.
    return matchingEntries(path, QStringLiteral("*."), QDir::Dirs);
}

bool IsReadOnlyFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    // The access check alone answers yes to an administrator for any file: the owner's
    // write permission says whether the file was marked read-only.
    return !info.isWritable() || !info.permissions().testFlag(QFileDevice::WriteOwner);
}

QString ResolvePathCase(const QString& path) {
    const QString normalized = normalizePath(path);
    if (normalized.isEmpty() || QFileInfo::exists(normalized)) {
        return normalized;
    }
    const bool trailing = normalized.endsWith(u'/') && normalized.size() > 1;
    const QStringList parts = normalized.split(u'/', Qt::SkipEmptyParts);
    QString base;
    int first = 0;
    if (normalized.startsWith(u'/')) {
        base = QStringLiteral("/");
    } else if (!parts.isEmpty() && parts.first().endsWith(u':')) {
        base = parts.first() + u'/';  // a drive letter
        first = 1;
    }
    for (int i = first; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QString next = base + part;
        if (!QFileInfo::exists(next) && part != u"." && part != u"..") {
            const QString found = findIgnoringCase(base, part);
            if (found.isEmpty()) {
                return normalized;
            }
            next = base + found;
        }
        base = next + u'/';
    }
    if (!trailing) {
        base.chop(1);
    }
    return base;
}

std::chrono::milliseconds WaitDuration(std::int16_t seconds) {
    // The limit is computed in 16-bit arithmetic, so counts over 32 wrap to a negative limit
    // and return at once, as they always did; otherwise the wait ends once it is passed.
    const auto limit = static_cast<std::int16_t>(seconds * 1000);
    return std::chrono::milliseconds(limit < 0 ? 0 : limit + 1);
}

void WaitSeconds(std::int16_t seconds) {
    const std::chrono::milliseconds wait = WaitDuration(seconds);
    QElapsedTimer clock;
    clock.start();
    // The thread sleeps instead of spinning: the window stays frozen just the same, without
    // keeping a processor busy.
    for (qint64 left = wait.count(); left > 0; left = wait.count() - clock.elapsed()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
}

bool ConfirmDelete() {
    return Messages::askBeforeDestroying(QStringLiteral("¿Seguro que quiere borrar el registro?"),
                                         QStringLiteral("Atención"));
}

void RequestApplicationEnd() {
    g_endRequested = true;
    if (QCoreApplication::instance() != nullptr) {
        // Queued, so the steps already under way (the rest of start-up) still run. exit()
        // rather than quit(): quit() would ask every window again whether it may close.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &endWhenLoopRuns,
                                  Qt::QueuedConnection);
    }
}

bool ApplicationEndRequested() {
    return g_endRequested;
}

void ResetApplicationEndRequest() {
    g_endRequested = false;
}

}  // namespace tarsell

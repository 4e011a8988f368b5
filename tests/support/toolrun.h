// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace tarsell::test {

// What one run of a command-line tool left: its exit code (-1 when it did not end normally)
// and everything it wrote.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` to its end, feeding it `input`. The process may come with its environment
// already set.
inline ToolRun RunTool(QProcess& process, const QString& program, const QStringList& args,
                       const QByteArray& input = {}) {
    ToolRun result;
    process.start(program, args);
    if (!process.waitForStarted()) {
        result.err = "the tool could not be started: " + process.errorString().toUtf8();
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    // A guard against a hung tool, far above any normal run.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = "the tool did not run to its end";
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

inline ToolRun RunTool(const QString& program, const QStringList& args,
                       const QByteArray& input = {}) {
    QProcess process;
    return RunTool(process, program, args, input);
}

}  // namespace tarsell::test

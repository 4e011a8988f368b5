// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tarsell {

// Opens a document with the program the desktop has for it, and tells the user, naming the
// document, when it cannot: the desktop itself says nothing when it has no program for it.
//
// On X11 desktops the document goes to xdg-open, whose exit status tells whether a program
// took it (on some desktops it answers only when the viewer it started ends); elsewhere the
// platform's answer to opening it counts.
class DocumentOpener : public QObject {
    Q_OBJECT

public:
    // Messages go over `owner`, with `caption`.
    explicit DocumentOpener(QWidget* owner, QString caption = QStringLiteral("Atención"));
    ~DocumentOpener() override;

    void open(const QString& path);

    static QString missingText(const QString& path);
    static QString noProgramText(const QString& path);

Q_SIGNALS:
    // Once the desktop has answered for the document (the user is told already when it failed).
    void finished(const QString& path, bool opened);

private:
    void settle(const QString& path, bool opened, bool missing = false);

    QPointer<QWidget> owner_;
    QString caption_;
};

}  // namespace tarsell

// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the start-up benchmark: an empty main window, shown maximised as the program's
// is, with the same title.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarsell"));
    window.showMaximized();
    return application.exec();
}

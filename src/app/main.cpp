#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarsell"));
    QMainWindow window;
    window.setObjectName(QStringLiteral("Twndprincipal"));
    window.setWindowTitle(QStringLiteral("Tarsell"));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}

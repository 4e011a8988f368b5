// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/datadialog.h"

#include "core/error.h"
#include "widgets/base/messages.h"
#include "widgets/base/recordgrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>

namespace tarsell {

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 9;
// Distances from the right edge of the designed 427-pixel band (buttons at 262 and 340).
constexpr int kAceptarFromRight = DataDialog::kClientWidth - 262;
constexpr int kCancelarFromRight = DataDialog::kClientWidth - 340;

RecordGrid* enclosingRecordGrid(QWidget* widget) {
    // A cell editor open inside the grid counts as the grid.
    for (QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (auto* grid = qobject_cast<RecordGrid*>(w)) {
            return grid;
        }
    }
    return nullptr;
}

bool isEnter(const QKeyEvent& key) {
    const Qt::KeyboardModifiers others =
        key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && others == 0;
}

QScreen* screenForDialogs() {
    if (QWidget* active = QApplication::activeWindow()) {
        if (QScreen* screen = active->screen()) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

DataDialog::DataDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WndDatos"));
    setWindowTitle(QStringLiteral("WndDatos"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    panel1_ = new QWidget(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));

    statusBar1_ = new QStatusBar(panel1_);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1_->setSizeGripEnabled(false);
    statusBar1_->setAutoFillBackground(true);
    QPalette bandPalette = statusBar1_->palette();
    bandPalette.setColor(QPalette::Window, bandPalette.color(QPalette::ToolTipBase));
    statusBar1_->setPalette(bandPalette);

    aceptar_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral(" &Aceptar "), panel1_);
    aceptar_->setObjectName(QStringLiteral("aceptar"));
    aceptar_->setFixedSize(kButtonWidth, kButtonHeight);
    aceptar_->setDefault(true);
    connect(aceptar_, &QPushButton::clicked, this, &QDialog::accept);

    cancelar_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                QStringLiteral("&Cancelar"), panel1_);
    cancelar_->setObjectName(QStringLiteral("cancelar"));
    cancelar_->setFixedSize(kButtonWidth, kButtonHeight);
    connect(cancelar_, &QPushButton::clicked, this, &QDialog::reject);

    layoutBand();
    // Keys reach the dialog before the focused control, as with a form's key preview.
    qApp->installEventFilter(this);
}

DataDialog::~DataDialog() {
    qApp->removeEventFilter(this);
}

void DataDialog::done(int result) {
    if (!FormCloseQuery(result)) {
        return;
    }
    QDialog::done(result);
}

bool DataDialog::FormCloseQuery(int /*result*/) {
    return true;
}

void DataDialog::setDialogWidth(int width) {
    setDialogSize(width, height());
}

void DataDialog::setDialogSize(int width, int height) {
    setFixedSize(width, height);
    layoutBand();
}

bool DataDialog::FormKeyPress(QKeyEvent& key) {
    if (!isEnter(key)) {
        return false;
    }
    QWidget* active = QApplication::focusWidget();
    if (active == nullptr || qobject_cast<QAbstractButton*>(active) != nullptr) {
        return false;  // a focused button is pressed by Enter itself
    }
    RecordGrid* grid = enclosingRecordGrid(active);
    if (grid == nullptr) {
        return false;
    }
    const int column = grid->selectedColumn();
    grid->setSelectedColumn(column < grid->fieldCount() - 1 ? column + 1 : 0);
    return true;
}

bool DataDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only the first delivery, to the focused control of this dialog, is previewed; the
    // same event propagated to its parents is not seen twice.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        watched == QApplication::focusWidget() &&
        static_cast<QWidget*>(watched)->window() == this) {
        return FormKeyPress(*static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void DataDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutBand();
}

void DataDialog::layoutBand() {
    panel1_->setGeometry(0, height() - kBandHeight, width(), kBandHeight);
    statusBar1_->setGeometry(0, 0, width(), kBandHeight);
    // The two buttons keep their distance to the right edge.
    aceptar_->move(width() - kAceptarFromRight, kButtonTop);
    cancelar_->move(width() - kCancelarFromRight, kButtonTop);
}

int ShowDataDialog(const std::function<std::unique_ptr<QDialog>()>& create) {
    const std::unique_ptr<QDialog> dialog = create();
    if (!dialog) {
        return QDialog::Rejected;
    }
    if (QScreen* screen = screenForDialogs()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    // Owned here, not by a window, yet kept above the window that opened it.
    if (QWidget* active = QApplication::activeWindow()) {
        dialog->winId();
        if (dialog->windowHandle() != nullptr && active->windowHandle() != nullptr) {
            dialog->windowHandle()->setTransientParent(active->windowHandle());
        }
    }
    return dialog->exec();
}

bool FinishEdit(QDialog& dialog, int result, DeclarationDataset& table) {
    if (result == QDialog::Accepted) {
        // Posting in browse state fails by design (a dialog that stays open after its own
        // work); only a failure of a real edit is worth telling the user.
        const bool editing = table.state() != DatasetState::Browse;
        try {
            table.post();
        } catch (const TarsellError& error) {
            if (editing) {
                Messages::inform(error.message(), QStringLiteral("Atención"), MessageIcon::Warning,
                                 &dialog);
            }
            return false;
        } catch (const std::exception& error) {
            if (editing) {
                Messages::inform(QString::fromLocal8Bit(error.what()), QStringLiteral("Atención"),
                                 MessageIcon::Warning, &dialog);
            }
            return false;
        }
        return true;
    }
    if (table.isModified() && !Messages::askBeforeDestroying(QStringLiteral("¿ Cancelar edición ?"),
                                                             QStringLiteral("Atención"), &dialog)) {
        return false;
    }
    table.cancel();
    return true;
}

}  // namespace tarsell

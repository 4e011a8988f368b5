// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/archivechooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarsell {

// Lists the archives in the order received and gives back the folder of the one accepted. Row n of
// the list stands for entry n of archives_, and chosenFolder() depends on that match, so sorting
// or filtering the list alone would open the wrong year. Both are filled once, here.
ArchiveChooser::ArchiveChooser(std::vector<ArchivedYear> archives, QWidget* parent)
    : QDialog(parent), archives_(std::move(archives)) {
    setObjectName(QStringLiteral("dlgarchivo"));
    setWindowTitle(QStringLiteral("Abrir ejercicio archivado"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Elija el ejercicio que quiere consultar. Un "
                                            "ejercicio archivado se consulta e imprime, pero no "
                                            "se puede cambiar."),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lista"));
    for (const ArchivedYear& archive : archives_) {
        // The archive's time is converted to local time before it is cut to a date, so one made
        // near midnight shows the user's day.
        const QString made =
            archive.mark.made.isValid()
                ? archive.mark.made.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                : QStringLiteral("fecha desconocida");
        list_->addItem(QStringLiteral("Ejercicio %1: %2 registros, archivado el %3")
                           .arg(archive.year)
                           .arg(archive.mark.records)
                           .arg(made));
    }
    // The first archive starts selected, so accepting at once opens it. With no archives there is
    // no row to select and chosenFolder() returns an empty string.
    list_->setCurrentRow(0);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Abrir"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(460, 320);
}

QString ArchiveChooser::chosenFolder() const {
    const int row = list_->currentRow();
    // A row is current even when the user cancels, so the dialog's result decides as well as the
    // row.
    if (result() != QDialog::Accepted || row < 0 || row >= static_cast<int>(archives_.size())) {
        return {};
    }
    return archives_[static_cast<std::size_t>(row)].folder;
}

}  // namespace tarsell

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/core/yeararchive.h"

#include <QDialog>
#include <vector>

class QListWidget;

namespace tarsell {

// `dlgarchivo`, "Abrir ejercicio archivado": the archived years of the application folder,
// newest first, one to open.
class ArchiveChooser : public QDialog {
    Q_OBJECT

public:
    explicit ArchiveChooser(std::vector<ArchivedYear> archives, QWidget* parent = nullptr);

    // The folder of the year chosen; empty before one is accepted.
    QString chosenFolder() const;

private:
    std::vector<ArchivedYear> archives_;
    QListWidget* list_ = nullptr;
};

}  // namespace tarsell

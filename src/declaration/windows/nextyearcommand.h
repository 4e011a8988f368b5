// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace tarsell {

class DeclarationStore;

// "Preparar el ejercicio siguiente...": the year most records carry is closed after a question
// that gives the counts (No is the default), then the result or the error is shown over
// `owner`. Every window of the records shows the new year at once.
void PrepareNextYearFromWindow(QWidget* owner);

// A window's title while the open database is an archive: "Modelo 233 — ejercicio archivado
// 2026"; the title itself otherwise.
QString ArchiveAwareTitle(const QString& title, const DeclarationStore& store);

// Keeps a records window in step with the open database: its title says when it is an archive
// and the commands that change records (`changing`) are disabled there. Applied now and at
// every switch of database.
void FollowArchiveState(QWidget& window, const QString& title, const QList<QAction*>& changing);

// Whether the open database takes changes; false for an archive (or none open).
bool RecordsCanChange();

}  // namespace tarsell

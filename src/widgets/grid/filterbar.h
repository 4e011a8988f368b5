// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QToolButton;
class QPushButton;
class QLabel;

namespace tarsell {

class GridLook;

// The filter bar under the grid: a button that drops the filter, a check box that switches it
// off and on, the filter's text with the recently used filters to pick from, and
// "Personalizar..." for the filter builder.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    explicit FilterBar(GridLook* look, QWidget* parent = nullptr);

    // An empty description shows "<Filtro Vacío>".
    void setFilter(const QString& description, bool active);
    void setRecentFilters(const QStringList& descriptions);

    QCheckBox* activeCheck() const { return active_; }
    QToolButton* clearButton() const { return clear_; }
    QString shownText() const;

Q_SIGNALS:
    void clearRequested();
    void activeToggled(bool active);
    void recentFilterChosen(int index);
    void customizeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    GridLook* look_;
    QToolButton* clear_;
    QCheckBox* active_;
    QToolButton* text_;
    QPushButton* customize_;
    QStringList recent_;
    bool empty_ = true;
};

}  // namespace tarsell

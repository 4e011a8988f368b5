// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>
#include <array>

class QToolButton;
class QLabel;

namespace tarsell {

enum class NavigatorButton {
    First,
    PriorPage,
    Prior,
    Next,
    NextPage,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    SaveBookmark,
    GotoBookmark,
    Filter,
};
inline constexpr int kNavigatorButtonCount = static_cast<int>(NavigatorButton::Filter) + 1;

// The record navigator: a row of small buttons with their hints and the record position.
class GridNavigator : public QWidget {
    Q_OBJECT

public:
    explicit GridNavigator(QWidget* parent = nullptr);

    QToolButton* button(NavigatorButton which) const;
    void setButtonVisible(NavigatorButton which, bool visible);
    // Position 1.., or 0 when no record is focused.
    void setRecordInfo(int position, int count);
    QString recordInfo() const;

Q_SIGNALS:
    void buttonClicked(tarsell::NavigatorButton which);

private:
    std::array<QToolButton*, kNavigatorButtonCount> buttons_{};
    QLabel* info_;
};

}  // namespace tarsell

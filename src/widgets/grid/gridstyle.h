// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace tarsell {

// The styled elements of a grid table view.
enum class GridStyleElement {
    Background,
    Content,
    ContentEven,
    ContentOdd,
    FilterBox,
    Inactive,
    IncSearch,
    Selection,
    FilterRowInfoText,
    Footer,
    Group,
    GroupByBox,
    GroupFooterSortedSummary,
    GroupSortedSummary,
    GroupSummary,
    Header,
    Indicator,
    NewItemRowInfoText,
    Preview,
};
inline constexpr int kGridStyleElementCount = static_cast<int>(GridStyleElement::Preview) + 1;

// One element's look; every value left empty falls back to the grid's own default.
struct GridStyle {
    std::optional<QColor> color;  // background
    std::optional<QColor> textColor;
    std::optional<QFont> font;
    QImage bitmap;  // background bitmap; null when not assigned

    bool operator==(const GridStyle&) const = default;
};

// A named set of element styles that grids paint with. Edits change it in place and every grid
// that uses it repaints.
class GridStyleSheet : public QObject {
    Q_OBJECT

public:
    explicit GridStyleSheet(QString caption, QObject* parent = nullptr)
        : QObject(parent), caption_(std::move(caption)) {}

    const QString& caption() const { return caption_; }

    const std::optional<GridStyle>& style(GridStyleElement element) const {
        return styles_[static_cast<std::size_t>(element)];
    }
    void setStyle(GridStyleElement element, std::optional<GridStyle> style) {
        styles_[static_cast<std::size_t>(element)] = std::move(style);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QString caption_;
    std::array<std::optional<GridStyle>, kGridStyleElementCount> styles_;
};

}  // namespace tarsell

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/gridstyle.h"

#include <QWidget>
#include <array>
#include <initializer_list>
#include <optional>

namespace tarsell {

// One optional style per element, as a style sheet holds them.
using GridStyles = std::array<std::optional<GridStyle>, kGridStyleElementCount>;

// A small grid drawn with a set of element styles: group-by box, header, a group row with its
// summary, rows even and odd, the selected row with an incremental search, a preview line,
// group footer, footer and filter bar, so that every change is seen before it is accepted.
class StylePreview : public QWidget {
    Q_OBJECT

public:
    explicit StylePreview(QWidget* parent = nullptr);

    void setStyles(const GridStyles& styles);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QColor color;
        QColor textColor;
        QFont font;
        QImage bitmap;
    };

    // The first value assigned along the elements given, else the default.
    Look look(std::initializer_list<GridStyleElement> elements, const QColor& color,
              const QColor& textColor) const;

    GridStyles styles_;
};

}  // namespace tarsell

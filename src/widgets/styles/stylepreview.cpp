// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/styles/stylepreview.h"

#include <QPainter>
#include <QPainterPath>

namespace tarsell {

namespace {

using E = GridStyleElement;

// The texts are UTF-8 literals, which paintEvent decodes with QString::fromUtf8 because the names
// hold accented letters.
struct SampleRow {
    const char* code;
    const char* name;
    const char* amount;
};

// The amounts add up to 450 + 380 + 420 + 400 = 1650, the sum written out as "1.650,00" in the
// group summary and both footers. Those texts are fixed strings, so a changed amount has to be
// changed there too.
constexpr SampleRow kRows[] = {
    {"1", "María López García", "450,00"},
    {"2", "Juan Pérez Martín", "380,00"},
    {"3", "Lucía Gómez Ruiz", "420,00"},
    {"4", "Pablo Sanz Ortega", "400,00"},
};
// Zero-based index into kRows. The name in this row must begin with kSearchText, because
// paintEvent draws the typed letters first and then the name without its first kSearchText.size()
// characters.
constexpr int kSelectedRow = 1;
constexpr int kPreviewRow = 2;
const QString kSearchText = QStringLiteral("Ju");

constexpr int kIndicatorWidth = 16;
constexpr int kCodeWidth = 70;
// A lower limit only: paintEvent widens the column when the footer's font needs more.
constexpr int kAmountWidth = 110;

// A bitmap takes the place of the colour and is tiled over the rectangle. Moving the brush origin
// to the rectangle's corner starts the first tile there instead of at the widget's corner, and
// save and restore keep that origin from leaking into later fills.
void fill(QPainter& painter, const QRect& rect, const QColor& color, const QImage& bitmap) {
    if (!bitmap.isNull()) {
        painter.save();
        painter.setBrushOrigin(rect.topLeft());
        painter.fillRect(rect, QBrush(QPixmap::fromImage(bitmap)));
        painter.restore();
    } else {
        painter.fillRect(rect, color);
    }
}

int lineHeight(const QFont& font, int padding) {
    return QFontMetrics(font).height() + padding;
}

}  // namespace

// With WA_OpaquePaintEvent Qt does not erase the widget before painting, so paintEvent has to
// cover the whole area itself, which is why it begins by filling everything with the background.
StylePreview::StylePreview(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void StylePreview::setStyles(const GridStyles& styles) {
    styles_ = styles;
    update();
}

QSize StylePreview::sizeHint() const {
    return {560, 290};
}

QSize StylePreview::minimumSizeHint() const {
    return {360, 220};
}

// Resolves each of the four values on its own, with the elements in order of priority, so the
// result may mix several styles. If Selection assigns only a colour and ContentOdd only a text
// colour, the look takes one from each, and the font stays the widget's own.
StylePreview::Look StylePreview::look(std::initializer_list<GridStyleElement> elements,
                                      const QColor& color, const QColor& textColor) const {
    Look result{color, textColor, font(), {}};
    bool hasColor = false;
    bool hasText = false;
    bool hasFont = false;
    bool hasBitmap = false;
    for (const GridStyleElement element : elements) {
        const std::optional<GridStyle>& style = styles_[static_cast<std::size_t>(element)];
        if (!style) {
            continue;
        }
        // The flag is needed because the result already holds a default, so its content cannot
        // tell whether an earlier element assigned the value.
        if (!hasColor && style->color) {
            result.color = *style->color;
            hasColor = true;
        }
        if (!hasText && style->textColor) {
            result.textColor = *style->textColor;
            hasText = true;
        }
        if (!hasFont && style->font) {
            result.font = *style->font;
            hasFont = true;
        }
        if (!hasBitmap && !style->bitmap.isNull()) {
            result.bitmap = style->bitmap;
            hasBitmap = true;
        }
    }
    return result;
}

// Draws from top to bottom with y as the running top edge: each band takes its height from its own
// font and then moves y on, so larger fonts push the later bands down.
void StylePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor gridLine = pal.color(QPalette::Mid);
    const QColor bevel = pal.color(QPalette::Dark);

    // Insets the text by 4 pixels on both sides; the widths computed below count on these 8
    // pixels. It also leaves the painter's pen in the text colour, so the pen must be set again
    // before a line is drawn.
    const auto drawText = [&painter](const QRect& rect, const QString& text, const Look& l,
                                     Qt::Alignment alignment = Qt::AlignLeft) {
        painter.setFont(l.font);
        painter.setPen(l.textColor);
        painter.drawText(rect.adjusted(4, 0, -4, 0), alignment | Qt::AlignVCenter, text);
    };
    const auto cell = [&](const QRect& rect, const Look& l) {
        fill(painter, rect, l.color, l.bitmap);
    };

    const QRect all = rect();
    const Look background =
        look({E::Background}, pal.color(QPalette::Base), pal.color(QPalette::Text));
    cell(all, background);

    // The amount column is as wide as its widest text in the fonts chosen.
    const Look footer =
        look({E::Footer}, pal.color(QPalette::Button), pal.color(QPalette::ButtonText));
    // The 20 extra pixels cover what the footer cell loses: 5 for the narrower box and 8 for the
    // text insets.
    const int amountWidth =
        qMax(kAmountWidth,
             QFontMetrics(footer.font).horizontalAdvance(QStringLiteral("Total: 1.650,00")) + 20);
    // At the hinted width of 560 with a 110 pixel amount column, the name gets 560 - 16 - 70 - 110
    // = 364 pixels, and the columns start at 16, 86 and 450.
    const int nameWidth = qMax(80, all.width() - kIndicatorWidth - kCodeWidth - amountWidth);
    const int columnLeft[] = {kIndicatorWidth, kIndicatorWidth + kCodeWidth,
                              kIndicatorWidth + kCodeWidth + nameWidth};
    const int columnWidth[] = {kCodeWidth, nameWidth, amountWidth};
    const auto columnRect = [&](int column, int top, int height) {
        return QRect(columnLeft[column], top, columnWidth[column], height);
    };

    // Group-by box with the grouped column's header in it.
    const Look groupBox =
        look({E::GroupByBox}, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    const Look header =
        look({E::Header}, pal.color(QPalette::Button), pal.color(QPalette::ButtonText));
    int y = 0;
    // The 14 pixels are the margins of 7 above and below the button: with a font 16 pixels high
    // the box is 36 and the button 22.
    const int boxHeight = lineHeight(header.font, 6) + 14;
    cell(QRect(0, y, all.width(), boxHeight), groupBox);
    {
        const QString caption = QStringLiteral("Año");
        const int width = QFontMetrics(header.font).horizontalAdvance(caption) + 24;
        const QRect button(8, y + 7, width, boxHeight - 14);
        cell(button, header);
        painter.setPen(bevel);
        // A one-pixel outline drawn with drawRect reaches one pixel beyond the rectangle's width
        // and height, hence the reduction by one.
        painter.drawRect(button.adjusted(0, 0, -1, -1));
        drawText(button, caption, header, Qt::AlignHCenter);
    }
    y += boxHeight;

    // Header row.
    const Look indicator =
        look({E::Indicator}, pal.color(QPalette::Button), pal.color(QPalette::ButtonText));
    const int headerHeight = lineHeight(header.font, 8);
    cell(QRect(0, y, kIndicatorWidth, headerHeight), indicator);
    const QString titles[] = {QStringLiteral("Código"), QStringLiteral("Nombre"),
                              QStringLiteral("Importe")};
    for (int column = 0; column < 3; ++column) {
        const QRect r = columnRect(column, y, headerHeight);
        cell(r, header);
        drawText(r, titles[column], header, column == 2 ? Qt::AlignRight : Qt::AlignLeft);
        painter.setPen(bevel);
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    painter.setPen(bevel);
    painter.drawLine(0, y + headerHeight - 1, all.width(), y + headerHeight - 1);
    y += headerHeight;

    // Group row: its caption, then its summary.
    const Look group =
        look({E::Group}, pal.color(QPalette::Window), pal.color(QPalette::WindowText));
    // Falls back to the group's style and then to its resolved colours, so an unassigned summary
    // looks like the rest of its row.
    const Look groupSummary = look({E::GroupSummary, E::Group}, group.color, group.textColor);
    const int groupHeight = lineHeight(group.font, 8);
    cell(QRect(0, y, kIndicatorWidth, groupHeight), indicator);
    {
        const QRect r(kIndicatorWidth, y, all.width() - kIndicatorWidth, groupHeight);
        cell(r, group);
        const QString caption = QStringLiteral("⊟  Año : 2018");
        drawText(r, caption, group);
        const int captionWidth = QFontMetrics(group.font).horizontalAdvance(caption) + 16;
        const QString summary = QStringLiteral("Importe: 1.650,00");
        // The 8 pixels equal the two text insets, so the summary's text just fits.
        const QRect s(r.left() + captionWidth, y + 2,
                      QFontMetrics(groupSummary.font).horizontalAdvance(summary) + 8,
                      groupHeight - 4);
        cell(s, groupSummary);
        drawText(s, summary, groupSummary);
    }
    y += groupHeight;

    // Records, the selected one with the incremental search, one with its preview line.
    const Look content = look({E::Content}, pal.color(QPalette::Base), pal.color(QPalette::Text));
    const Look preview = look({E::Preview}, content.color, pal.color(QPalette::Link));
    const Look search =
        look({E::IncSearch}, pal.color(QPalette::ToolTipBase), pal.color(QPalette::ToolTipText));
    for (int row = 0; row < int(std::size(kRows)); ++row) {
        const bool selected = row == kSelectedRow;
        // Rows count from zero, so the first one shown takes the even style.
        const GridStyleElement parity = row % 2 == 0 ? E::ContentEven : E::ContentOdd;
        const Look l =
            selected ? look({E::Selection, parity, E::Content}, pal.color(QPalette::Highlight),
                            pal.color(QPalette::HighlightedText))
                     : look({parity, E::Content}, content.color, content.textColor);
        // Measured in the row's own font, so a larger selection font makes just the selected row
        // taller.
        const int rowHeight = lineHeight(l.font, 6);
        const int previewHeight = row == kPreviewRow ? lineHeight(preview.font, 4) : 0;
        // The indicator cell spans the record and its preview line as one piece.
        const QRect indicatorRect(0, y, kIndicatorWidth, rowHeight + previewHeight);
        cell(indicatorRect, indicator);
        if (selected) {
            QPainterPath arrow;
            const QPoint c = indicatorRect.center();
            arrow.moveTo(c.x() - 3, c.y() - 4);
            arrow.lineTo(c.x() + 2, c.y());
            arrow.lineTo(c.x() - 3, c.y() + 4);
            arrow.closeSubpath();
            painter.fillPath(arrow, indicator.textColor);
        }
        const QString values[] = {QString::fromUtf8(kRows[row].code),
                                  QString::fromUtf8(kRows[row].name),
                                  QString::fromUtf8(kRows[row].amount)};
        for (int column = 0; column < 3; ++column) {
            const QRect r = columnRect(column, y, rowHeight);
            cell(r, l);
            if (selected && column == 1) {
                // The typed letters stand out in the incremental search's look.
                const int typed = QFontMetrics(search.font).horizontalAdvance(kSearchText);
                cell(QRect(r.left() + 3, r.top() + 2, typed + 2, r.height() - 4), search);
                drawText(QRect(r.left(), r.top(), typed + 8, r.height()), kSearchText, search);
                // Shifted by the width of the typed letters, so after the same 4 pixel inset the
                // rest continues where they end: "Ju" in the search look, then "an Pérez Martín"
                // in the row's look.
                drawText(r.adjusted(typed, 0, 0, 0), values[column].mid(kSearchText.size()), l);
            } else {
                drawText(r, values[column], l, column == 2 ? Qt::AlignRight : Qt::AlignLeft);
            }
            painter.setPen(gridLine);
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        if (previewHeight > 0) {
            const QRect r(kIndicatorWidth, y + rowHeight, all.width() - kIndicatorWidth,
                          previewHeight);
            cell(r, preview);
            drawText(r.adjusted(12, 0, 0, 0), QStringLiteral("Comedor incluido desde octubre."),
                     preview);
        }
        y += rowHeight + previewHeight;
    }

    // Group footer, with the sorted column's summary, and the grid's footer.
    const Look groupFooter =
        look({E::GroupFooterSortedSummary, E::Footer}, footer.color, footer.textColor);
    for (int part = 0; part < 2; ++part) {
        const Look& l = part == 0 ? groupFooter : footer;
        const int height = lineHeight(l.font, 8);
        cell(QRect(0, y, kIndicatorWidth, height), indicator);
        const QRect band(kIndicatorWidth, y, all.width() - kIndicatorWidth, height);
        // Both bands are filled with the footer's look; only the sum box differs between the two
        // passes.
        cell(band, footer);
        const QRect sum = columnRect(2, y + 2, height - 4).adjusted(2, 0, -3, 0);
        cell(sum, l);
        painter.setPen(bevel);
        painter.drawRect(sum.adjusted(0, 0, -1, -1));
        drawText(sum, part == 0 ? QStringLiteral("1.650,00") : QStringLiteral("Total: 1.650,00"), l,
                 Qt::AlignRight);
        y += height;
    }

    // The filter bar at the bottom edge.
    const Look filter =
        look({E::FilterBox}, pal.color(QPalette::Button), pal.color(QPalette::ButtonText));
    const int filterHeight = lineHeight(filter.font, 10);
    // Placed from the bottom edge and not from y. Being drawn after the rows, it covers them when
    // the widget is too low for everything, and in a tall widget the background stays visible
    // above it.
    const QRect bar(0, all.height() - filterHeight, all.width(), filterHeight);
    cell(bar, filter);
    painter.setPen(bevel);
    painter.drawLine(bar.topLeft(), bar.topRight());
    drawText(bar.adjusted(6, 0, 0, 0), QStringLiteral("☑  (Año = 2018)"), filter);
    drawText(bar.adjusted(0, 0, -6, 0), QStringLiteral("Personalizar..."), filter, Qt::AlignRight);

    painter.setPen(bevel);
    // The frame comes last so that no cell paints over it.
    painter.drawRect(all.adjusted(0, 0, -1, -1));
}

}  // namespace tarsell

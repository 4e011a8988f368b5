// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridlook.h"

#include <QPixmap>
#include <QWidget>

namespace tarsell {

namespace {

// Works out how a part of the grid is painted by laying the styles of an optional sheet over
// built-in colours and the host's font. paint() and content() begin with defaults() and then call
// apply() from the general element to the specific one, so the last style that sets a field wins.
// selection() builds on paint() and may borrow the font of content(). Results are not stored, so
// after changed() a listener has only to ask again.
const QColor kContent(255, 255, 255);
const QColor kContentOdd(246, 248, 251);
const QColor kText(33, 37, 41);
const QColor kSelection(51, 116, 201);
const QColor kSelectionText(255, 255, 255);
const QColor kInactive(214, 225, 240);
const QColor kIncSearch(255, 212, 92);
const QColor kFooter(236, 239, 243);
const QColor kGroup(229, 233, 239);
const QColor kGroupByBox(126, 137, 153);
const QColor kIndicator(238, 240, 243);
const QColor kMuted(110, 117, 128);
const QColor kGroupSummary(66, 88, 122);

}  // namespace

// The host is also the QObject parent, so the look is deleted with it.
GridLook::GridLook(QWidget* host) : QObject(host), host_(host) {}

void GridLook::setStyleSheet(const GridStyleSheet* sheet) {
    if (sheet_ == sheet) {
        return;
    }
    // The old connections go before the pointer changes. Otherwise the previous sheet would still
    // raise changed(), and its destruction would clear the pointer to the new one. On the first
    // call both are empty and disconnecting does nothing.
    disconnect(changedConnection_);
    disconnect(destroyedConnection_);
    // The grid only reads the sheet; QPointer needs the mutable type to track it.
    sheet_ = const_cast<GridStyleSheet*>(sheet);
    if (sheet_) {
        changedConnection_ = connect(sheet_, &GridStyleSheet::changed, this, &GridLook::changed);
        // A destroyed sheet leaves the grid with its own look.
        destroyedConnection_ = connect(sheet_, &QObject::destroyed, this, [this] {
            // The pointer is null before the signal goes out, so listeners that ask for paints in
            // response get the defaults.
            sheet_ = nullptr;
            Q_EMIT changed();
        });
    }
    // Also reached with a null sheet, which is how a sheet is taken off again.
    Q_EMIT changed();
}

QFont GridLook::baseFont() const {
    // Without a host this is the application's default font.
    return host_ ? host_->font() : QFont();
}

QColor GridLook::gridLineColor() const {
    return QColor(218, 223, 230);
}

QColor GridLook::groupLineColor() const {
    return QColor(190, 198, 210);
}

GridPaint GridLook::defaults(GridStyleElement element) const {
    // Starts as plain content, dark text on white, and the cases change just what differs.
    // Elements without a case, such as ContentEven, keep this look, and styled stays false until
    // apply() sets a background.
    GridPaint p;
    p.font = baseFont();
    p.text = kText;
    p.background = kContent;
    switch (element) {
        case GridStyleElement::ContentOdd:
            p.background = kContentOdd;
            break;
        case GridStyleElement::Selection:
            p.background = kSelection;
            p.text = kSelectionText;
            break;
        case GridStyleElement::Inactive:
            p.background = kInactive;
            break;
        case GridStyleElement::IncSearch:
            p.background = kIncSearch;
            break;
        case GridStyleElement::Footer:
        case GridStyleElement::GroupFooterSortedSummary:
        case GridStyleElement::FilterBox:
            p.background = kFooter;
            break;
        case GridStyleElement::Group:
            p.background = kGroup;
            break;
        case GridStyleElement::GroupSummary:
        case GridStyleElement::GroupSortedSummary:
            p.background = kGroup;
            p.text = kGroupSummary;
            break;
        case GridStyleElement::GroupByBox:
            p.background = kGroupByBox;
            p.text = QColor(255, 255, 255);
            break;
        case GridStyleElement::Indicator:
        case GridStyleElement::Header:
            p.background = kIndicator;
            break;
        case GridStyleElement::FilterRowInfoText:
        case GridStyleElement::NewItemRowInfoText:
            p.text = kMuted;
            break;
        case GridStyleElement::Preview:
            p.text = QColor(40, 80, 160);
            break;
        default:
            break;
    }
    return p;
}

// Fields the style leaves unset keep what earlier layers gave them: a style with just a text
// colour changes neither background nor font, and does not set styled.
void GridLook::apply(GridPaint& paint, GridStyleElement element) const {
    if (!sheet_) {
        return;
    }
    const std::optional<GridStyle>& style = sheet_->style(element);
    if (!style) {
        return;
    }
    if (style->color) {
        paint.background = *style->color;
        paint.styled = true;
    }
    // Comes after the colour, so a bitmap wins when a style has both. As a texture brush it is
    // tiled over the area.
    if (!style->bitmap.isNull()) {
        paint.background = QBrush(QPixmap::fromImage(style->bitmap));
        paint.styled = true;
    }
    if (style->textColor) {
        paint.text = *style->textColor;
    }
    if (style->font) {
        paint.font = *style->font;
    }
}

GridPaint GridLook::paint(GridStyleElement element) const {
    GridPaint p = defaults(element);
    switch (element) {
        // Summaries inherit the part they sit in.
        case GridStyleElement::GroupSortedSummary:
            // The surrounding part goes first and the element's own style follows below. If
            // GroupSummary sets red text and GroupSortedSummary just a font, the result has both.
            apply(p, GridStyleElement::GroupSummary);
            break;
        case GridStyleElement::GroupFooterSortedSummary:
            apply(p, GridStyleElement::Footer);
            break;
        default:
            break;
    }
    apply(p, element);
    return p;
}

GridPaint GridLook::content(bool even) const {
    // The two row kinds differ in their default background. A colour on Content covers both
    // defaults, so the stripes disappear unless ContentEven or ContentOdd sets a colour of its
    // own.
    GridPaint p = defaults(even ? GridStyleElement::ContentEven : GridStyleElement::ContentOdd);
    apply(p, GridStyleElement::Content);
    apply(p, even ? GridStyleElement::ContentEven : GridStyleElement::ContentOdd);
    return p;
}

GridPaint GridLook::selection(bool active) const {
    GridPaint p = paint(active ? GridStyleElement::Selection : GridStyleElement::Inactive);
    // The selection keeps the content's font unless it has one of its own.
    const GridPaint body = content(true);
    const GridStyleElement element =
        active ? GridStyleElement::Selection : GridStyleElement::Inactive;
    // paint() falls back to the host's font here, which would drop a font set on the content and
    // make text change when its row is selected. With 12 point content and a selection style that
    // has just a colour, the selection is 12 point too.
    if (!sheet_ || !sheet_->style(element) || !sheet_->style(element)->font) {
        p.font = body.font;
    }
    return p;
}

}  // namespace tarsell

// SPDX-License-Identifier: GPL-3.0-or-later
// Arranging elements: lining them up with the first one, giving them its size, spacing them
// evenly, and moving them to the front or the back of their band's painting order.
#include "reportwindows/designer/reportdocument.h"

#include <QHash>
#include <algorithm>

namespace tarsell::reports {

// Rearranges report elements, either by changing their geometry or by changing their place in
// their band's element list. Alignment and equal sizing copy the first element's geometry and hand
// editGeometries a function that maps each old rectangle to a new one. Even spacing and the two
// painting-order moves edit a full copy of the report and pass it to commit, so report_ is not
// touched while they work. Moves in the painting order shift indexes, so callers must go on with
// the references returned, not those they passed in.
void ReportDocument::align(const QList<ElementRef>& refs, AlignEdge edge) {
    const ReportElement* first = refs.isEmpty() ? nullptr : element(refs.first());
    if (!first || refs.size() < 2) {
        return;
    }
    // Held by value so the anchor stays fixed during the edits. The first element is edited too,
    // but lining it up with itself leaves it in place.
    const QRectF anchor = first->geometryMm;
    editGeometries(QStringLiteral("Alinear"), refs, [anchor, edge](QRectF rect) {
        switch (edge) {
            case AlignEdge::Left:
                // The move functions keep the size, where setLeft would stretch the element. With
                // the anchor's left at 10, a rectangle from 30 to 50 becomes 10 to 30.
                rect.moveLeft(anchor.left());
                break;
            case AlignEdge::Right:
                rect.moveRight(anchor.right());
                break;
            case AlignEdge::Top:
                rect.moveTop(anchor.top());
                break;
            case AlignEdge::Bottom:
                rect.moveBottom(anchor.bottom());
                break;
            case AlignEdge::HorizontalCentre:
                rect.moveCenter({anchor.center().x(), rect.center().y()});
                break;
            case AlignEdge::VerticalCentre:
                rect.moveCenter({rect.center().x(), anchor.center().y()});
                break;
        }
        return rect;
    });
}

void ReportDocument::makeSameSize(const QList<ElementRef>& refs, SizeDimension dimension) {
    const ReportElement* first = refs.isEmpty() ? nullptr : element(refs.first());
    if (!first || refs.size() < 2) {
        return;
    }
    const QSizeF size = first->geometryMm.size();
    editGeometries(QStringLiteral("Igualar tamaño"), refs, [size, dimension](QRectF rect) {
        // Testing for the opposite dimension lets Both pass both tests. The top left corner stays
        // put, so growth goes right and down.
        if (dimension != SizeDimension::Height) {
            rect.setWidth(size.width());
        }
        if (dimension != SizeDimension::Width) {
            rect.setHeight(size.height());
        }
        return rect;
    });
}

void ReportDocument::distribute(const QList<ElementRef>& refs, Qt::Orientation orientation) {
    if (refs.size() < 3) {
        return;
    }
    const bool horizontal = orientation == Qt::Horizontal;
    struct Item {
        ElementRef ref;
        QRectF rect;
    };
    QList<Item> items;
    for (const ElementRef& ref : refs) {
        if (const ReportElement* e = element(ref)) {
            items.append({ref, e->geometryMm});
        }
    }
    // Spacing follows the position on the page, not the order of selection, so the first and last
    // items are the outer two.
    std::sort(items.begin(), items.end(), [horizontal](const Item& a, const Item& b) {
        return horizontal ? a.rect.left() < b.rect.left() : a.rect.top() < b.rect.top();
    });
    const auto start = [horizontal](const QRectF& r) { return horizontal ? r.left() : r.top(); };
    const auto length = [horizontal](const QRectF& r) {
        return horizontal ? r.width() : r.height();
    };
    double occupied = 0;
    for (const Item& item : items) {
        occupied += length(item.rect);
    }
    const double span =
        start(items.last().rect) + length(items.last().rect) - start(items.first().rect);
    // Lefts 0, 30 and 90 with widths 20, 20 and 10 give a span of 100, 50 occupied and a gap of
    // 25, so the lefts become 0, 45 and 90. When the elements need more than the span, the gap is
    // negative and they overlap evenly.
    const double gap = (span - occupied) / static_cast<double>(items.size() - 1);
    double position = start(items.first().rect);
    Report after = report_;
    for (const Item& item : items) {
        QRectF& rect = bandIn(after, item.ref.band)->elements[item.ref.index].geometryMm;
        if (horizontal) {
            rect.moveLeft(position);
        } else {
            rect.moveTop(position);
        }
        position += length(item.rect) + gap;
    }
    commit(QStringLiteral("Distribuir"), after);
}

QList<ElementRef> ReportDocument::bringToFront(const QList<ElementRef>& refs) {
    Report after = report_;
    QList<ElementRef> moved;
    // Highest index first, so the indexes still to move stay valid; the stacking order among
    // the moved elements is kept.
    const QList<ElementRef> sorted = sortedByBandAndIndex(refs);
    // Runs parallel to `moved`. Prepending during the backward walk puts both lists back in
    // ascending order.
    QList<ReportElement> lifted;
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        ReportBand* target = bandIn(after, it->band);
        if (target && it->index >= 0 && it->index < target->elements.size()) {
            lifted.prepend(target->elements.takeAt(it->index));
            moved.prepend({it->band, -1});
        }
    }
    for (int i = 0; i < moved.size(); ++i) {
        ReportBand* target = bandIn(after, moved[i].band);
        target->elements.append(lifted[i]);
        // Lifting 0 and 2 from A B C D leaves B D, then A lands at 2 and C at 3: B D A C.
        moved[i].index = static_cast<int>(target->elements.size()) - 1;
    }
    // When no reference was valid, no undo step is added.
    if (!moved.isEmpty()) {
        commit(QStringLiteral("Traer al frente"), after);
    }
    return moved;
}

QList<ElementRef> ReportDocument::sendToBack(const QList<ElementRef>& refs) {
    Report after = report_;
    QList<ElementRef> moved;
    const QList<ElementRef> sorted = sortedByBandAndIndex(refs);
    QList<ReportElement> lowered;
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        ReportBand* target = bandIn(after, it->band);
        if (target && it->index >= 0 && it->index < target->elements.size()) {
            lowered.prepend(target->elements.takeAt(it->index));
            moved.prepend({it->band, -1});
        }
    }
    // Counts the elements already placed at the bottom of each band. Inserting each one at 0 would
    // reverse their order; with the count, sending 1 and 3 of A B C D back gives B D A C.
    QHash<int, int> placedPerBand;
    for (int i = 0; i < moved.size(); ++i) {
        ReportBand* target = bandIn(after, moved[i].band);
        // Folds slot and group into one number: the header of group 1 is 2001, the footer of group
        // 0 is 3000. Bands outside groups carry -1, so Detail is 3999.
        const int key = static_cast<int>(moved[i].band.slot) * 1000 + moved[i].band.group;
        const int position = placedPerBand.value(key, 0);
        target->elements.insert(position, lowered[i]);
        placedPerBand[key] = position + 1;
        moved[i].index = position;
    }
    if (!moved.isEmpty()) {
        commit(QStringLiteral("Enviar al fondo"), after);
    }
    return moved;
}
}  // namespace tarsell::reports

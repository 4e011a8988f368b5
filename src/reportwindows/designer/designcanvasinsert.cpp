// SPDX-License-Identifier: GPL-3.0-or-later
// Making new elements: their default size and contents, the palette's names for their kinds,
// and placing one on a band where the user clicked.
#include "reportwindows/designer/designcanvas.h"

namespace tarsell::reports {

// Builds new elements with the defaults of their kind, names the kinds for the user, and places an
// element on a band. newElement only fills in a value and touches neither canvas nor document;
// insertAt snaps the point, adds the element to the document, then selects and announces it.
ReportElement DesignCanvas::newElement(ElementKind kind, QPointF topLeftMm) {
    ReportElement element;
    element.kind = kind;
    // Label, field, system value and expression keep this size in millimetres; the other kinds
    // replace it.
    QSizeF size(30, 5);
    switch (kind) {
        case ElementKind::Label:
            element.text = QStringLiteral("Texto");
            break;
        case ElementKind::Field:
            element.field = QStringLiteral("Codnin");
            break;
        case ElementKind::SystemValue:
            element.system = SystemValue::PageOfPages;
            element.alignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case ElementKind::Line:
            size = QSizeF(40, 0);
            break;
        case ElementKind::Rectangle:
            size = QSizeF(40, 15);
            break;
        case ElementKind::Image:
            size = QSizeF(25, 25);
            break;
        case ElementKind::Expression:
            element.format = QStringLiteral("#,0.00");
            element.alignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case ElementKind::RichText:
            size = QSizeF(60, 15);
            element.wordWrap = true;
            break;
        case ElementKind::CheckMark:
            size = QSizeF(4, 4);
            break;
    }
    element.geometryMm = QRectF(topLeftMm, size);
    return element;
}

QString DesignCanvas::kindName(ElementKind kind) {
    switch (kind) {
        case ElementKind::Label:
            return QStringLiteral("Etiqueta");
        case ElementKind::Field:
            return QStringLiteral("Campo");
        case ElementKind::SystemValue:
            return QStringLiteral("Dato del sistema");
        case ElementKind::Line:
            return QStringLiteral("Línea");
        case ElementKind::Rectangle:
            return QStringLiteral("Rectángulo");
        case ElementKind::Image:
            return QStringLiteral("Imagen");
        case ElementKind::Expression:
            return QStringLiteral("Expresión");
        case ElementKind::RichText:
            return QStringLiteral("Texto con formato");
        case ElementKind::CheckMark:
            return QStringLiteral("Casilla");
    }
    // Reached only by a value outside the enumerators above, which gets an empty name.
    return {};
}

ElementRef DesignCanvas::insertAt(ElementKind kind, const BandRef& band, QPointF mm) {
    // With a 2 mm grid, a click at 13.3, 6.8 mm puts the top left corner at 14, 6.
    ReportElement element = newElement(kind, QPointF(snapped(mm.x()), snapped(mm.y())));
    // newElement gives a line no height, and in Qt a rectangle without height intersects nothing,
    // so the rubber band could not pick it up.
    if (kind == ElementKind::Line && element.geometryMm.height() <= 0) {
        element.geometryMm.setHeight(ReportDocument::kMinimumSizeMm);
    }
    const ElementRef ref = document_.insertElement(band, element);
    // A negative index means the document took no element: selection and current band stay as they
    // were, no signal goes out, and the caller has to check the index of the result.
    if (ref.index >= 0) {
        currentBand_ = band;
        // Selected before the signal, so that a listener opening the editor finds the new element
        // as the selection.
        setSelection({ref});
        Q_EMIT elementInserted(ref);
    }
    return ref;
}

}  // namespace tarsell::reports

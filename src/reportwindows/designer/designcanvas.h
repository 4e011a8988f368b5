// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reportwindows/designer/reportdocument.h"

#include <QWidget>
#include <optional>

namespace tarsell::reports {

// The page of the report drawn at scale: the bands stacked under their names, their elements,
// the grid and the selection. Elements are picked by click, Shift+click and rubber band,
// moved with the mouse or the arrow keys, resized by their handles or Shift+arrows; a band's
// lower edge is dragged to change its height. Every change goes to the document.
class DesignCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DesignCanvas(ReportDocument& document, QWidget* parent = nullptr);

    // Zoom as a fraction of the real size.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    double pixelsPerMm() const;
    // Where the sheet's top left corner is drawn.
    QPointF sheetOrigin() const;

    double gridMm() const { return gridMm_; }
    bool gridVisible() const { return gridVisible_; }
    void setGridVisible(bool visible);
    bool snapToGrid() const { return snap_; }
    void setSnapToGrid(bool snap) { snap_ = snap; }

    // The kind the next click on a band inserts; nothing: clicks select.
    void armInsert(std::optional<ElementKind> kind) { armed_ = kind; }
    std::optional<ElementKind> armedKind() const { return armed_; }

    const QList<ElementRef>& selection() const { return selection_; }
    void setSelection(const QList<ElementRef>& selection);
    void selectAll();
    // The band last clicked (where paste goes); the detail band or the first one otherwise.
    BandRef currentBand() const;

    // Where a band and an element are drawn, in widget pixels.
    QRectF bandArea(const BandRef& band) const;
    QRectF elementRect(const ElementRef& ref) const;
    // The band under a point and the point in its millimetres.
    std::optional<BandRef> bandAt(QPointF pos, QPointF* mm = nullptr) const;

    // Inserts an element of a kind with its default size at a point of a band; answers it.
    // New elements are made in designcanvasinsert.cpp.
    ElementRef insertAt(ElementKind kind, const BandRef& band, QPointF mm);

    static ReportElement newElement(ElementKind kind, QPointF topLeftMm);
    static QString kindName(ElementKind kind);

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged();
    // A new element was placed: its editor opens at once.
    void elementInserted(const ElementRef& ref);
    void editElementRequested(const ElementRef& ref);
    void editBandRequested(const BandRef& band);
    // A field dragged from the field list was dropped: the window adds it with its format.
    void fieldDropped(const QString& field, const BandRef& band, QPointF mm);
    void insertFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The mouse, the keyboard and dropped fields (designcanvasinput.cpp).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct BandGeometry {
        BandRef ref;
        QRectF caption;
        QRectF area;
    };
    enum class Drag { None, Move, Resize, Band, Rubber };

    void relayout();
    void paintElement(QPainter& painter, const ReportElement& element, const QRectF& rect) const;
    double snapped(double mm) const;
    std::optional<ElementRef> elementAt(QPointF pos) const;
    // The handle (0..7, clockwise from the top left) of the single selected element under pos.
    int handleAt(QPointF pos) const;
    QList<QRectF> handleRects(const QRectF& rect) const;
    std::optional<BandRef> bandEdgeAt(QPointF pos) const;
    QRectF draggedRect(const ElementRef& ref) const;
    void updateCursor(QPointF pos);

    ReportDocument& document_;
    QList<BandGeometry> layout_;
    QList<ElementRef> selection_;
    std::optional<BandRef> currentBand_;
    std::optional<ElementKind> armed_;
    double zoom_ = 1.0;
    double gridMm_ = 2.0;
    bool gridVisible_ = true;
    bool snap_ = true;

    Drag drag_ = Drag::None;
    QPointF pressPos_;
    QPointF dragDeltaMm_;
    int handle_ = -1;
    BandRef draggedBand_;
    double draggedBandHeight_ = 0;
    QRectF rubber_;
};

}  // namespace tarsell::reports

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUndoStack>
#include <functional>

namespace tarsell::reports {

// Where a band sits in the report.
enum class BandSlot { Title, PageHeader, GroupHeader, GroupFooter, Detail, PageFooter, Summary };

struct BandRef {
    BandSlot slot = BandSlot::Detail;
    int group = -1;  // GroupHeader and GroupFooter: the group, outermost 0
    friend bool operator==(const BandRef&, const BandRef&) = default;
};

struct ElementRef {
    BandRef band;
    int index = -1;  // in the band's element list, which is also the painting order
    friend bool operator==(const ElementRef&, const ElementRef&) = default;
};

enum class AlignEdge { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre };
enum class SizeDimension { Width, Height, Both };

// The report being designed. Every change goes through here and onto the undo stack, so the
// designer shows exactly the model the engine prints, and each change can be undone.
class ReportDocument : public QObject {
    Q_OBJECT

public:
    explicit ReportDocument(QObject* parent = nullptr);

    const Report& report() const { return report_; }
    QUndoStack* undoStack() { return &undo_; }
    bool isModified() const { return !undo_.isClean(); }
    // The full path of the file, or empty for a report never saved.
    QString fileName() const { return fileName_; }

    // An empty report (a title band, a detail band), not yet saved.
    static Report emptyReport();
    // Starts afresh on an empty report called after `fileName` (may be empty).
    void newReport(const QString& fileName = QString());
    // Loads a file; a file that does not exist gives an empty report under its name. False and
    // a Spanish message when the file is there but cannot be read (nothing changes then).
    bool open(const QString& path, QString* error = nullptr);
    // Writes the whole file or nothing, then marks the report saved under that path.
    bool save(const QString& path, QString* error = nullptr);

    // The bands in the order they are stacked on the page.
    QList<BandRef> bands() const;
    const ReportBand* band(const BandRef& ref) const;
    const ReportElement* element(const ElementRef& ref) const;
    static QString bandCaption(const Report& report, const BandRef& ref);
    QString bandCaption(const BandRef& ref) const { return bandCaption(report_, ref); }

    // Elements.
    ElementRef insertElement(const BandRef& band, const ReportElement& element);
    void setElement(const ElementRef& ref, const ReportElement& element);
    void moveElements(const QList<ElementRef>& refs, QPointF deltaMm);
    void resizeElements(const QList<ElementRef>& refs, QSizeF deltaMm);
    void setGeometry(const ElementRef& ref, const QRectF& geometryMm);
    // Arranging (reportdocumentarrange.cpp). The first element is the reference the others
    // line up with or take the size of.
    void align(const QList<ElementRef>& refs, AlignEdge edge);
    void makeSameSize(const QList<ElementRef>& refs, SizeDimension dimension);
    // Equal gaps between three or more elements, the outer two staying where they are.
    void distribute(const QList<ElementRef>& refs, Qt::Orientation orientation);
    QList<ElementRef> bringToFront(const QList<ElementRef>& refs);
    QList<ElementRef> sendToBack(const QList<ElementRef>& refs);
    void deleteElements(const QList<ElementRef>& refs);
    // The elements as a .QR2 fragment (a report whose detail band holds them).
    QByteArray copy(const QList<ElementRef>& refs) const;
    // Adds a fragment's elements to a band, moved by the offset; empty when it is not one.
    QList<ElementRef> paste(const BandRef& band, const QByteArray& fragment, QPointF offsetMm = {});
    QList<ElementRef> duplicate(const QList<ElementRef>& refs);
    QList<ElementRef> cut(const QList<ElementRef>& refs, QByteArray* fragment);

    // Bands and groups.
    BandRef addBand(BandSlot slot, int group = -1);
    // A new innermost group with a header and a footer.
    int addGroup(const QString& field);
    void removeBand(const BandRef& ref);
    void removeGroup(int group);
    void setBandHeight(const BandRef& ref, double heightMm);
    // Options, print-when and script of the band; its elements stay.
    void setBandSetup(const BandRef& ref, const ReportBand& setup);
    void setGroup(int group, const QString& field, bool newPage);

    // Report settings and data sets.
    void setTitle(const QString& title);
    void setPage(const PageSetup& page);
    void setDataSource(const QString& dataSet, const QStringList& sortFields,
                       const QString& filter);
    void addDataSet(const ReportDataSet& dataSet);
    void setDataSet(int index, const ReportDataSet& dataSet);
    void removeDataSet(int index);

    static constexpr double kMinimumSizeMm = 1.0;

Q_SIGNALS:
    // The report changed (an edit, undo, redo, opening a file).
    void changed();
    // Saved under this full path.
    void saved(const QString& path);

private:
    friend class ReportSnapshotCommand;
    // Pushes the change from the current report to `after` as one undoable step.
    // Steps with the same merge tag, one after the other, become one.
    void commit(const QString& text, const Report& after, const QString& mergeTag = {});
    void restore(const Report& report);
    static ReportBand* bandIn(Report& report, const BandRef& ref);
    static std::optional<ReportBand>* slotIn(Report& report, const BandRef& ref);
    // Applies an edit to the geometry of each element, as one undoable step when any changed.
    void editGeometries(const QString& text, const QList<ElementRef>& refs,
                        const std::function<QRectF(QRectF)>& edit);
    // By band, then by index within the band (its painting order).
    static QList<ElementRef> sortedByBandAndIndex(QList<ElementRef> refs);

    Report report_;
    QUndoStack undo_;
    QString fileName_;
};

}  // namespace tarsell::reports

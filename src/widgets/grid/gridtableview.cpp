// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridtableview.h"

#include "widgets/grid/griddelegate.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtexts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

namespace tarsell {

// Shows the grid model as a table with group rows, incremental search and a button in the corner.
// Keys and clicks end in focusRow, toggleGroup or incSearch, which move the current index or open
// and close groups in the model; currentChanged then reports the new row. The search lives in
// incText_, incRow_ and incColumn_, and it ends when the current cell leaves the found one or the
// focus is lost. The model may hold back rows at first, so code that needs the last row calls
// showAllRows before it counts.
GridTableView::GridTableView(GridModel* model, GridLook* look, QWidget* parent)
    : QTableView(parent), model_(model), look_(look) {
    header_ = new GridHeader(model, look, this);
    indicator_ = new GridIndicator(look, this);
    setHorizontalHeader(header_);
    setVerticalHeader(indicator_);
    // Double-clicking a column's edge fits it to the rows on screen (our own measure).
    disconnect(header_, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    // QTableView makes its own connection to this signal in setHorizontalHeader, so the disconnect
    // above has to follow that call.
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { resizeColumnToContents(column); });
    setModel(model);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setAutoScroll(true);
    // The last column keeps its own width, which can leave a free strip on the right; paintEvent
    // carries the group rows on into it.
    header_->setStretchLastSection(false);
    header_->setDefaultSectionSize(100);

    quickCustomize_ = new QToolButton(this);
    quickCustomize_->setObjectName(QStringLiteral("quickCustomization"));
    quickCustomize_->setAutoRaise(true);
    quickCustomize_->setIcon(GridIcons::icon(GridIcons::Glyph::Columns));
    quickCustomize_->setIconSize(QSize(12, 12));
    quickCustomize_->setToolTip(GridTexts::QuickCustomizationHint);
    quickCustomize_->setFocusPolicy(Qt::NoFocus);
    connect(quickCustomize_, &QToolButton::clicked, this,
            &GridTableView::quickCustomizationRequested);

    // Closing the group around the focused row leaves the focus on the group row.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                const int row = currentIndex().row();
                // Noted before the removal, while the current index still tells the old row. With
                // the focus on row 6 and rows 5 to 8 going, it is 4, the row just above them; -1
                // means the focus was not among them.
                groupFocus_ = row >= first && row <= last ? first - 1 : -1;
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (groupFocus_ >= 0) {
            const int row = groupFocus_;
            // Cleared before the focus moves, so this request is used once.
            groupFocus_ = -1;
            focusRow(row);
        }
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the found row and column no longer point at the same cell, so the search
        // starts afresh.
        incText_.clear();
        incRow_ = incColumn_ = -1;
    });
    applyLook();
}

// The height of every row: the content font's height plus 6, but at least 20, so a font of 17
// gives 23 and one of 12 gives 20. It hides QTableView's rowHeight(int), which has to be called
// with its class name here.
int GridTableView::rowHeight() const {
    const QFontMetrics metrics(look_->content(true).font);
    return std::max(20, metrics.height() + 6);
}

// To be called again whenever the look changes, as the row height and the background are copied
// from it into the headers and the palette.
void GridTableView::applyLook() {
    const int height = rowHeight();
    indicator_->setMinimumSectionSize(height);
    indicator_->setDefaultSectionSize(height);
    QPalette palette = viewport()->palette();
    palette.setBrush(QPalette::Base, look_->paint(GridStyleElement::Background).background);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    header_->updateGeometry();
    // A new header font can change the header's height, and the corner button has to be fitted to
    // it again.
    updateGeometries();
    viewport()->update();
    header_->viewport()->update();
    indicator_->viewport()->update();
}

// Goes by the order on screen, which differs from the logical one once columns are moved. Gives -1
// when no column but the indentation is showing.
int GridTableView::firstVisibleColumn() const {
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (logical != model_->indentColumn() && !header_->isSectionHidden(logical)) {
            return logical;
        }
    }
    return -1;
}

// Falls back to the first visible column when nothing is current, or when the current column is
// the indentation or hidden.
int GridTableView::focusedColumn() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != model_->indentColumn() &&
        !header_->isSectionHidden(current.column())) {
        return current.column();
    }
    return firstVisibleColumn();
}

// Moves to the column within the current row, or within row 0 if there is none. With an empty
// model it does nothing.
void GridTableView::setFocusedColumn(int column) {
    if (column < 0 || column >= model_->sourceColumnCount()) {
        return;
    }
    const int row =
        currentIndex().isValid() ? currentIndex().row() : (model_->rowCount() > 0 ? 0 : -1);
    if (row < 0) {
        return;
    }
    // NoUpdate leaves the selected rows as they are; just the current cell moves.
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
    scrollTo(currentIndex());
    viewport()->update();
}

// Makes the row current and the only one selected, keeping the focused column. A row past the end
// may still be held back, so the held rows are brought in before the range is tested; a row that
// is still outside, or negative, is ignored.
void GridTableView::focusRow(int row) {
    if (row >= model_->rowCount()) {
        model_->showAllRows();
    }
    if (row < 0 || row >= model_->rowCount()) {
        return;
    }
    const int column = focusedColumn();
    const QModelIndex index = model_->index(row, column < 0 ? 0 : column);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void GridTableView::clearIncSearch() {
    // Both are tested because Backspace can empty the text while incRow_ still marks the found
    // cell. With no search going on, nothing is signalled, so callers need not check first.
    if (incText_.isEmpty() && incRow_ < 0) {
        return;
    }
    incText_.clear();
    incRow_ = incColumn_ = -1;
    viewport()->update();
    Q_EMIT incSearchChanged();
}

int GridTableView::searchColumn() const {
    return focusedColumn();
}

// Looks for the text so far plus the new characters, from the current row on. The search state
// changes only on a match: with "ab" found, an "x" that leads nowhere returns false and leaves
// "ab" and its row in place.
bool GridTableView::incSearch(const QString& typed) {
    const int column = searchColumn();
    if (column < 0) {
        return false;
    }
    const QString wanted = incText_ + typed;
    const int from = currentIndex().isValid() ? currentIndex().row() : 0;
    const int found = model_->findPrefix(column, wanted, from);
    if (found < 0) {
        return false;
    }
    // The match can lie among the rows the model still holds back, which have no index until they
    // are shown.
    if (found >= model_->rowCount()) {
        model_->showAllRows();
    }
    incText_ = wanted;
    incRow_ = found;
    incColumn_ = column;
    // Keeps currentChanged from ending the search while the search itself moves the current cell.
    searching_ = true;
    const QModelIndex index = model_->index(found, column);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    searching_ = false;
    viewport()->update();
    Q_EMIT incSearchChanged();
    return true;
}

void GridTableView::toggleGroup(int row) {
    if (model_->rowKind(row) == GridRowKind::Group) {
        model_->setExpanded(row, !model_->isExpanded(row));
    }
}

namespace {

// A key that only prepares the next one (Shift for a capital, AltGr, an accent's dead key)
// and types nothing by itself.
bool preparesNextKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Mode_switch:
            return true;
        default:
            // Qt numbers its dead keys in one run, so a range covers them.
            return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
    }
}

}  // namespace

// The order of the tests matters: first keys that must not disturb a search, then those that edit
// it or work a group row, then typed text. What is left ends the search and goes to QTableView.
void GridTableView::keyPressEvent(QKeyEvent* event) {
    if (preparesNextKey(event->key())) {
        // The search goes on with the key that follows.
        QTableView::keyPressEvent(event);
        return;
    }
    const QModelIndex current = currentIndex();
    const bool onGroup = current.isValid() && model_->rowKind(current.row()) == GridRowKind::Group;
    // Without the keypad flag, the keypad's plus, minus and Enter count as plain keys in the test
    // for group rows.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Escape:
            if (!incText_.isEmpty()) {
                clearIncSearch();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Backspace:
            if (!incText_.isEmpty()) {
                // Shortening does not search again: from "abc" to "ab" the focus stays on the row
                // found, which still matches. Once the text is empty the search ends.
                incText_.chop(1);
                if (incText_.isEmpty()) {
                    clearIncSearch();
                } else {
                    viewport()->update();
                    Q_EMIT incSearchChanged();
                }
                event->accept();
                return;
            }
            break;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // While a search is on, plus and minus are text to look for, so a group row answers
            // these keys only when there is none.
            if (onGroup && incText_.isEmpty() && modifiers == Qt::NoModifier) {
                const bool open = event->key() == Qt::Key_Plus || event->key() == Qt::Key_Right;
                const bool close = event->key() == Qt::Key_Minus || event->key() == Qt::Key_Left;
                if (open) {
                    model_->setExpanded(current.row(), true);
                } else if (close) {
                    model_->setExpanded(current.row(), false);
                } else {
                    toggleGroup(current.row());
                }
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    const QString text = event->text();
    const bool printable =
        !text.isEmpty() && text.front().isPrint() &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A space cannot begin a search and goes on to QTableView, but within one it counts as a
    // character.
    if (printable && !(text == QStringLiteral(" ") && incText_.isEmpty())) {
        // Typed text searches the focused column; text that matches nothing is not taken.
        incSearch(text);
        event->accept();
        return;
    }
    clearIncSearch();
    QTableView::keyPressEvent(event);
}

void GridTableView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void GridTableView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    clearIncSearch();
    viewport()->update();
}

// The button is one indentWidth wide and starts at the left edge of the first visible section,
// moved right by the group's level. With an edge at 0 and a width of 18, level 1 covers x from 18
// to 35. Positions are in the viewport, so sideways scrolling is already counted in.
bool GridTableView::onExpandButton(const QModelIndex& index, const QPoint& pos) const {
    if (!index.isValid() || model_->rowKind(index.row()) != GridRowKind::Group) {
        return false;
    }
    int left = 0;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (!header_->isSectionHidden(logical)) {
            left = header_->sectionViewportPosition(logical);
            break;
        }
    }
    const int level = model_->groupLevel(index.row());
    const int start = left + level * indentWidth();
    return pos.x() >= start && pos.x() < start + indentWidth();
}

void GridTableView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && onExpandButton(index, pos)) {
        setFocus(Qt::MouseFocusReason);
        // The focus goes to the group row before the group closes, so it is not on a row about to
        // be removed.
        focusRow(index.row());
        toggleGroup(index.row());
        event->accept();
        return;
    }
    if (index.isValid() && index.column() == model_->indentColumn()) {
        // The indentation belongs to no column: the row is picked, the column stays.
        setFocus(Qt::MouseFocusReason);
        focusRow(index.row());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && model_->rowKind(index.row()) == GridRowKind::Group) {
        // On the button, the first press of the double click has already toggled the group; a
        // second toggle would undo it.
        if (!onExpandButton(index, event->position().toPoint())) {
            toggleGroup(index.row());
        }
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void GridTableView::paintEvent(QPaintEvent* event) {
    if (model_->holdsRows()) {
        // The first rows are on screen: the rest follow once this paint is on its way.
        QMetaObject::invokeMethod(model_, &GridModel::showAllRows, Qt::QueuedConnection);
    }
    if (model_->rowCount() > 0) {
        // rowAt gives -1 where there is no row: at the top that becomes row 0, and at the bottom
        // the last row.
        const int top = std::max(0, rowAt(event->rect().top()));
        const int bottom = rowAt(event->rect().bottom());
        model_->prepareRows(top, bottom < 0 ? model_->rowCount() - 1 : bottom);
        QTableView::paintEvent(event);
        // Group rows go on right of the last column.
        const int end = header_->length() - header_->offset();
        if (end >= viewport()->width()) {
            return;
        }
        // Made after QTableView has finished its own painting, as a widget takes one active
        // painter at a time.
        QPainter p(viewport());
        const int first = std::max(0, rowAt(event->rect().top()));
        int last = rowAt(event->rect().bottom());
        if (last < 0) {
            last = model_->rowCount() - 1;
        }
        for (int row = first; row <= last; ++row) {
            if (model_->rowKind(row) != GridRowKind::Group) {
                continue;
            }
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = QRect(end, rowViewportPosition(row), viewport()->width() - end,
                                QTableView::rowHeight(row));
            // The option made here knows nothing of the row, so its selection has to be added, or
            // the strip would differ from the rest of the row.
            if (selectionModel()->isRowSelected(row, QModelIndex())) {
                option.state |= QStyle::State_Selected;
            }
            itemDelegate()->paint(&p, option, model_->index(row, 0));
        }
        return;
    }
    // With no rows, the view is filled with the background and a centred message near the top, in
    // grey unless the look sets its own style.
    QPainter p(viewport());
    const GridPaint background = look_->paint(GridStyleElement::Background);
    p.fillRect(viewport()->rect(), background.background);
    p.setFont(background.font);
    p.setPen(background.styled ? background.text : QColor(120, 126, 136));
    const QRect top(0, 6, viewport()->width(), rowHeight() + 6);
    p.drawText(top, Qt::AlignHCenter | Qt::AlignVCenter, GridTexts::NoDataToDisplay);
}

void GridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Any move away from the found cell, by key, mouse or code, ends the search; moves made by
    // incSearch are let through.
    if (!searching_ && (current.row() != incRow_ || current.column() != incColumn_)) {
        clearIncSearch();
    }
    // A move within the same row is not announced, so listeners hear of records and not of cells.
    // -1 tells them that no row is current.
    if (current.row() != previous.row() || !previous.isValid()) {
        indicator_->viewport()->update();
        Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1);
    }
    viewport()->update();
}

QModelIndex GridTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    model_->showAllRows();  // the last row, or a page down, may be among rows still held
    QModelIndex index = QTableView::moveCursor(action, modifiers);
    // The indentation is no place for the focus. Going left from the first column stays in the
    // current one; other moves that land there go to the first visible column.
    if (index.isValid() && index.column() == model_->indentColumn()) {
        const int column = action == MoveLeft ? currentIndex().column() : firstVisibleColumn();
        index = model_->index(index.row(), column < 0 ? 0 : column);
    }
    return index;
}

void GridTableView::selectAll() {
    // Rows still held back are not in the model's count and would be left out of the selection.
    model_->showAllRows();
    QTableView::selectAll();
}

void GridTableView::updateGeometries() {
    QTableView::updateGeometries();
    // Calls made in the constructor can lead here before the button exists.
    if (quickCustomize_) {
        const int frame = frameWidth();
        // The button covers the corner where the two headers meet, shows only while both do, and
        // is raised so that neither hides it.
        quickCustomize_->setGeometry(frame, frame, indicator_->width(), header_->height());
        quickCustomize_->setVisible(indicator_->isVisible() && header_->isVisible());
        quickCustomize_->raise();
    }
}

// Measures at most 1000 rows from the first on screen, so a long table stays quick: starting at
// row 200, it reads up to 1199. Group rows are skipped because their text runs across the columns.
// The indentation instead needs one indentWidth for each grouped column, and so nothing without
// groups.
int GridTableView::sizeHintForColumn(int column) const {
    if (column == model_->indentColumn()) {
        return static_cast<int>(model_->groupColumns().size()) * indentWidth();
    }
    const QFontMetrics content(look_->content(true).font);
    int width = 0;
    const int first = std::max(0, rowAt(0));
    const int last = std::min(model_->rowCount(), first + 1000);
    for (int row = first; row < last; ++row) {
        if (model_->rowKind(row) == GridRowKind::Group) {
            continue;
        }
        width = std::max(width,
                         content.horizontalAdvance(model_->index(row, column).data().toString()));
    }
    const QString footer = model_->footerText(column);
    if (!footer.isEmpty()) {
        width = std::max(
            width,
            QFontMetrics(look_->paint(GridStyleElement::Footer).font).horizontalAdvance(footer) +
                10);
    }
    const QFontMetrics header(look_->paint(GridStyleElement::Header).font);
    const int caption =
        header.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString());
    // Room for the sort arrow and the filter button beside the caption.
    return std::max(width + 14, caption + 44);
}

}  // namespace tarsell

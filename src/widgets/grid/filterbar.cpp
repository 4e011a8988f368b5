// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/filterbar.h"

#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridtexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace tarsell {

// Shows the current filter and turns clicks into signals; the bar itself filters nothing. The
// owner reports the filter through setFilter() and the recent ones through setRecentFilters(), and
// listens for the requests. Whether a filter is present is kept in one flag, which setFilter()
// sets before applyLook() reads it to pick the text's style. A change of the look runs applyLook()
// again, so colours and fonts follow it.
FilterBar::FilterBar(GridLook* look, QWidget* parent) : QWidget(parent), look_(look) {
    setObjectName(QStringLiteral("filterBox"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 6, 2);
    layout->setSpacing(4);

    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("filterClear"));
    clear_->setAutoRaise(true);
    clear_->setIcon(GridIcons::icon(GridIcons::Glyph::Close));
    clear_->setToolTip(GridTexts::FilterClear);
    clear_->setFocusPolicy(Qt::NoFocus);
    connect(clear_, &QToolButton::clicked, this, &FilterBar::clearRequested);

    active_ = new QCheckBox(this);
    active_->setObjectName(QStringLiteral("filterActive"));
    active_->setToolTip(GridTexts::FilterActiveCheck);
    active_->setFocusPolicy(Qt::NoFocus);
    connect(active_, &QCheckBox::toggled, this, &FilterBar::activeToggled);

    text_ = new QToolButton(this);
    text_->setObjectName(QStringLiteral("filterText"));
    text_->setAutoRaise(true);
    text_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    text_->setPopupMode(QToolButton::InstantPopup);
    text_->setToolTip(GridTexts::FilterRecent);
    text_->setFocusPolicy(Qt::NoFocus);
    text_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    customize_ = new QPushButton(GridTexts::FilterCustomizeButton, this);
    customize_->setObjectName(QStringLiteral("filterCustomize"));
    customize_->setFlat(true);
    customize_->setFocusPolicy(Qt::NoFocus);
    customize_->setCursor(Qt::PointingHandCursor);
    connect(customize_, &QPushButton::clicked, this, &FilterBar::customizeRequested);

    layout->addWidget(clear_);
    layout->addWidget(active_);
    layout->addWidget(text_, 1, Qt::AlignLeft);
    layout->addStretch();
    layout->addWidget(customize_);

    connect(look, &GridLook::changed, this, &FilterBar::applyLook);
    setFilter(QString(), true);
    applyLook();
}

void FilterBar::applyLook() {
    const GridPaint box = look_->paint(GridStyleElement::FilterBox);
    // The placeholder for no filter gets the info text style, a real filter the bar's own.
    const GridPaint info =
        look_->paint(empty_ ? GridStyleElement::FilterRowInfoText : GridStyleElement::FilterBox);
    // A copy of the palette is changed and set back, so the button's other colours stay.
    QPalette palette = text_->palette();
    palette.setColor(QPalette::ButtonText, info.text);
    text_->setPalette(palette);
    text_->setFont(info.font);
    QPalette buttonPalette = customize_->palette();
    buttonPalette.setColor(QPalette::ButtonText, QColor(41, 105, 189));
    customize_->setPalette(buttonPalette);
    customize_->setFont(box.font);
    update();
}

QString FilterBar::shownText() const {
    // This is the text as given to the button, with ampersands still doubled: "A&B" comes back as
    // "A&&B".
    return text_->text();
}

void FilterBar::setFilter(const QString& description, bool active) {
    empty_ = description.isEmpty();
    // Ampersands in values must not turn into shortcuts.
    QString shown = empty_ ? GridTexts::EmptyFilter : description;
    // Qt draws "&&" as one ampersand. The tool tip below takes the description as it is, without
    // doubling.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    text_->setText(shown);
    text_->setToolTip(empty_ ? GridTexts::FilterRecent : description);
    // Without the blocker, setChecked() would emit activeToggled as if the user had clicked, and
    // the owner could answer by setting the filter again. It holds until the method ends.
    const QSignalBlocker blocker(active_);
    active_->setChecked(active);
    // With no filter there is nothing to switch on or off.
    active_->setEnabled(!empty_);
    applyLook();
}

void FilterBar::setRecentFilters(const QStringList& descriptions) {
    recent_ = descriptions;
    auto* menu = text_->menu();
    // The menu is made on the first call and refilled later; the text button is its parent and
    // deletes it.
    if (!menu) {
        menu = new QMenu(text_);
        text_->setMenu(menu);
    }
    // Clearing deletes the actions the menu owns, and their connections go with them, so old
    // positions can't be emitted for a new list.
    menu->clear();
    for (int i = 0; i < descriptions.size(); ++i) {
        QString label = descriptions[i];
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(label);
        // The position is captured by value and refers to the list as passed in, so the owner must
        // keep its own list in the same order until the next call.
        connect(action, &QAction::triggered, this, [this, i] { Q_EMIT recentFilterChosen(i); });
    }
    // Without recent filters there is no menu to open, so the button is disabled even while it
    // shows a filter.
    text_->setEnabled(!descriptions.isEmpty());
}

void FilterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), look_->paint(GridStyleElement::FilterBox).background);
    p.setPen(look_->groupLineColor());
    // A one-pixel line along the top edge sets the bar apart from what lies above it.
    p.drawLine(0, 0, width(), 0);
}

}  // namespace tarsell

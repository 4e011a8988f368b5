// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridnavigator.h"

#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridtexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace tarsell {

namespace {

// Builds the navigator's row of tool buttons from one table and shows the record position beside
// them. The constructor walks kButtons in order, so the table sets the order on screen, while
// buttons_ is indexed by the enum value. A click does nothing here but emit buttonClicked with the
// button's enum value; the receiver acts on it. The position text is set from outside through
// setRecordInfo.
struct ButtonInfo {
    NavigatorButton which;
    GridIcons::Glyph glyph;
    // A pointer, so the text is read when a navigator is built and not when this static table is
    // initialized.
    const QString* hint;
    const char* name;
};

// Needs one entry for each NavigatorButton: a value without one leaves a null pointer in buttons_,
// which setButtonVisible would then use.
const ButtonInfo kButtons[] = {
    {NavigatorButton::First, GridIcons::Glyph::First, &GridTexts::NavigatorFirst, "first"},
    {NavigatorButton::PriorPage, GridIcons::Glyph::PriorPage, &GridTexts::NavigatorPriorPage,
     "priorPage"},
    {NavigatorButton::Prior, GridIcons::Glyph::Prior, &GridTexts::NavigatorPrior, "prior"},
    {NavigatorButton::Next, GridIcons::Glyph::Next, &GridTexts::NavigatorNext, "next"},
    {NavigatorButton::NextPage, GridIcons::Glyph::NextPage, &GridTexts::NavigatorNextPage,
     "nextPage"},
    {NavigatorButton::Last, GridIcons::Glyph::Last, &GridTexts::NavigatorLast, "last"},
    {NavigatorButton::Insert, GridIcons::Glyph::Insert, &GridTexts::NavigatorInsert, "insert"},
    {NavigatorButton::Delete, GridIcons::Glyph::Delete, &GridTexts::NavigatorDelete, "delete"},
    {NavigatorButton::Edit, GridIcons::Glyph::Edit, &GridTexts::NavigatorEdit, "edit"},
    {NavigatorButton::Post, GridIcons::Glyph::Post, &GridTexts::NavigatorPost, "post"},
    {NavigatorButton::Cancel, GridIcons::Glyph::Cancel, &GridTexts::NavigatorCancel, "cancel"},
    {NavigatorButton::Refresh, GridIcons::Glyph::Refresh, &GridTexts::NavigatorRefresh, "refresh"},
    {NavigatorButton::SaveBookmark, GridIcons::Glyph::SaveBookmark,
     &GridTexts::NavigatorSaveBookmark, "saveBookmark"},
    {NavigatorButton::GotoBookmark, GridIcons::Glyph::GotoBookmark,
     &GridTexts::NavigatorGotoBookmark, "gotoBookmark"},
    {NavigatorButton::Filter, GridIcons::Glyph::Filter, &GridTexts::NavigatorFilter, "filter"},
};

}  // namespace

GridNavigator::GridNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 6, 0);
    layout->setSpacing(0);
    for (const ButtonInfo& info : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(info.name));
        button->setAutoRaise(true);
        button->setIcon(GridIcons::icon(info.glyph));
        button->setIconSize(QSize(14, 14));
        button->setFixedSize(20, 20);
        button->setToolTip(*info.hint);
        // A click leaves the keyboard focus where it was, so the user can go on typing in the
        // grid.
        button->setFocusPolicy(Qt::NoFocus);
        const NavigatorButton which = info.which;
        connect(button, &QToolButton::clicked, this,
                [this, which] { Q_EMIT buttonClicked(which); });
        buttons_[static_cast<std::size_t>(which)] = button;
        layout->addWidget(button);
        // The gaps part the moving buttons, the editing buttons, Refresh, and the bookmark and
        // filter buttons.
        if (which == NavigatorButton::Last || which == NavigatorButton::Cancel ||
            which == NavigatorButton::Refresh) {
            layout->addSpacing(6);
        }
    }
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("recordInfo"));
    info_->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(info_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The pointer stays owned by the navigator, as its parent widget; callers may enable or hide the
// button but must not delete it.
QToolButton* GridNavigator::button(NavigatorButton which) const {
    return buttons_[static_cast<std::size_t>(which)];
}

void GridNavigator::setButtonVisible(NavigatorButton which, bool visible) {
    button(which)->setVisible(visible);
}

// A count of 0 shows the no-records text whatever the position is. Otherwise both numbers are
// written in the default locale, and a position of 0 becomes a dash: (0, 5) gives "-" and "5".
void GridNavigator::setRecordInfo(int position, int count) {
    const QLocale locale;
    info_->setText(count == 0 ? GridTexts::NavigatorNoRecords
                              : GridTexts::NavigatorRecordOf.arg(
                                    position > 0 ? locale.toString(position) : QStringLiteral("-"),
                                    locale.toString(count)));
}

QString GridNavigator::recordInfo() const {
    return info_->text();
}

}  // namespace tarsell

// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/optionaldateedit.h"

#include "widgets/base/messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// Two-digit years below this one are read in the 2000s, the others in the 1900s.
constexpr int kCenturyPivot = 50;

// A date field that may stay empty: a line of text with a drop-down calendar. The text itself
// holds the date; date() parses it on each call, and choices in the calendar are written back
// through setDate(). The event filter opens the calendar from the keyboard and calls leaving()
// when the focus goes, which rewrites a valid date in full or queues refuseText() for a wrong one.
// Two-digit years pass through fullYear(): 49 becomes 2049 and 50 becomes 1950, while a four-digit
// year is kept.
int fullYear(int year, qsizetype digits) {
    if (digits != 2) {
        return year;
    }
    return year < kCenturyPivot ? 2000 + year : 1900 + year;
}

}  // namespace

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QWidget(parent) {
    lineEdit_ = new QLineEdit(this);
    lineEdit_->setObjectName(QStringLiteral("texto"));
    lineEdit_->setMaxLength(10);
    lineEdit_->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    lineEdit_->setClearButtonEnabled(true);
    // Limits only the characters and their number. An unfinished or impossible date such as
    // 31/02/2025 can still be typed, and is judged on leaving the field.
    lineEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9/]{0,10}")), lineEdit_));
    // Keys and focus changes reach the inner line edit, not this widget, so they have to be
    // watched there.
    lineEdit_->installEventFilter(this);

    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("desplegar"));
    button_->setArrowType(Qt::DownArrow);
    button_->setToolTip(QStringLiteral("Elegir la fecha en el calendario (Alt+Abajo)"));
    // Like a combo box's arrow: it opens the calendar without taking the focus from the text.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    button_->setFixedWidth(lineEdit_->sizeHint().height());
    connect(button_, &QToolButton::clicked, this, &OptionalDateEdit::showCalendar);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(lineEdit_, 1);
    layout->addWidget(button_);
    // Focus given to this widget lands in the text, so forms can treat the pair as a single
    // control.
    setFocusProxy(lineEdit_);
    setFocusPolicy(lineEdit_->focusPolicy());

    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("calendario"));
    popup_->setFrameShape(QFrame::StyledPanel);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    // clicked answers the mouse and activated the Enter key. When one gesture sends both, the
    // second just writes the same date again.
    connect(calendar_, &QCalendarWidget::clicked, this, &OptionalDateEdit::chooseFromCalendar);
    connect(calendar_, &QCalendarWidget::activated, this, &OptionalDateEdit::chooseFromCalendar);

    auto* today = new QPushButton(QStringLiteral("Hoy"), popup_);
    today->setObjectName(QStringLiteral("hoy"));
    today->setAutoDefault(false);
    connect(today, &QPushButton::clicked, this,
            [this] { chooseFromCalendar(QDate::currentDate()); });
    auto* none = new QPushButton(QStringLiteral("Sin fecha"), popup_);
    none->setObjectName(QStringLiteral("sinfecha"));
    none->setAutoDefault(false);
    // An invalid QDate makes setDate() empty the text.
    connect(none, &QPushButton::clicked, this, [this] { chooseFromCalendar(QDate()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(today);
    buttons->addStretch(1);
    buttons->addWidget(none);
    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(4, 4, 4, 4);
    popupLayout->addWidget(calendar_);
    popupLayout->addLayout(buttons);
}

OptionalDateEdit::~OptionalDateEdit() = default;

// Invalid both for an empty field and for text that is no date; isEmpty() tells the two apart.
QDate OptionalDateEdit::date() const {
    return parse(lineEdit_->text());
}

void OptionalDateEdit::setDate(const QDate& date) {
    lineEdit_->setText(date.isValid() ? format(date) : QString());
}

bool OptionalDateEdit::isEmpty() const {
    return lineEdit_->text().trimmed().isEmpty();
}

bool OptionalDateEdit::isAcceptable() const {
    return isEmpty() || date().isValid();
}

// refusing_ stays raised while the message and the return of the focus move the focus about, so
// leaving() does not start a second refusal. The text is then selected, ready to be typed over.
void OptionalDateEdit::refuseText() {
    if (refusing_) {
        return;
    }
    refusing_ = true;
    Messages::inform(QStringLiteral("«%1» no es una fecha válida. Escriba el día, el mes y el año "
                                    "(dd/mm/aaaa) o deje la fecha vacía.")
                         .arg(lineEdit_->text()),
                     QStringLiteral("Atención"), MessageIcon::Warning, window());
    lineEdit_->setFocus(Qt::OtherFocusReason);
    lineEdit_->selectAll();
    refusing_ = false;
}

// When the focus goes to one of these widgets, leaving() lets a wrong date stand without a
// message.
void OptionalDateEdit::exemptFromLeaveCheck(QWidget* widget) {
    exempt_.append(widget);
}

bool OptionalDateEdit::isCalendarVisible() const {
    return popup_->isVisible();
}

void OptionalDateEdit::showCalendar() {
    const QDate current = date();
    calendar_->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    // The size has to be settled first, as the rectangle below is built from it.
    popup_->adjustSize();
    QRect area = QRect(mapToGlobal(QPoint(0, height())), popup_->size());
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // No room below, so the popup goes above the field. With the field's top at 1000, a height
        // of 24, a popup of 200 and a screen ending at 1079, the popup would span 1024 to 1223;
        // its bottom moves to 999 and its top to 800.
        if (area.bottom() > available.bottom()) {
            area.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        }
        if (area.right() > available.right()) {
            area.moveRight(available.right());
        }
        // Left and top are corrected last, so a popup larger than the screen still shows its top
        // left corner.
        area.moveLeft(std::max(area.left(), available.left()));
        area.moveTop(std::max(area.top(), available.top()));
    }
    popup_->move(area.topLeft());
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void OptionalDateEdit::hideCalendar() {
    popup_->hide();
}

// Takes day, month and year with slashes or run together: "5/3/24" and "050324" both give 5 March
// 2024. Without slashes the day and month need two digits each, or the split would be ambiguous. A
// year of three digits matches neither pattern, and 31/02/2025 matches but yields an invalid
// QDate, so callers check isValid().
QDate OptionalDateEdit::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    static const QRegularExpression joined(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    QRegularExpressionMatch match = separated.match(trimmed);
    if (!match.hasMatch()) {
        match = joined.match(trimmed);
    }
    if (!match.hasMatch()) {
        return {};
    }
    const QString year = match.captured(3);
    return QDate(fullYear(year.toInt(), year.size()), match.captured(2).toInt(),
                 match.captured(1).toInt());
}

QString OptionalDateEdit::format(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

bool OptionalDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Returning true consumes the key, so the line edit does not act on it as well. The
            // focus event is passed on, because the line edit needs it too.
            if (key->key() == Qt::Key_F4 ||
                (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
                showCalendar();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening the calendar or switching to another application is not leaving.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                leaving();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OptionalDateEdit::chooseFromCalendar(const QDate& date) {
    setDate(date);
    hideCalendar();
    lineEdit_->setFocus(Qt::PopupFocusReason);
}

// An empty field is accepted as no date. A valid one is rewritten in its full form, so "5/3/24"
// becomes "05/03/2024" and the user sees which century was understood.
void OptionalDateEdit::leaving() {
    if (refusing_) {
        return;
    }
    if (isEmpty()) {
        lineEdit_->clear();
        return;
    }
    const QDate value = date();
    if (value.isValid()) {
        lineEdit_->setText(format(value));
        return;
    }
    // The focus already belongs to the widget the user went to.
    QWidget* next = QApplication::focusWidget();
    if (next != nullptr && exempt_.contains(QPointer<QWidget>(next))) {
        return;
    }
    // Refused once the focus change is over, so the message does not interrupt it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because the call runs later: by then the field may be hidden, hold
            // another text or have the focus back.
            if (isVisible() && !isAcceptable() && !lineEdit_->hasFocus()) {
                refuseText();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace tarsell

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/aboutform.h"

#include "app/pictureicon.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

// The pictures live in a static library, whose resource initialiser nothing else references.
static void initMainWindowResources() {
    // This function sits outside namespace tarsell because the macro declares the generated
    // initialiser in the scope around it, and inside a namespace that name would not link. Both
    // applicationIcon and the AboutForm constructor call it; registering the same data twice adds
    // nothing.
    Q_INIT_RESOURCE(mainwindow);
}

namespace tarsell {

namespace {

// Each tick moves the text one pixel, so 30 ms comes to about 33 pixels a second.
constexpr int kScrollIntervalMs = 30;

// Works on a copy of the widget's palette and sets it back, so the other colour roles keep their
// values.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

QIcon applicationIcon() {
    initMainWindowResources();
    QStringList files;
    // Each size becomes a resource name, such as ":/images/mainwindow/tarsell-48.png" for 48; the
    // picture without a size in its name goes last.
    for (const int size : {16, 48, 64, 128, 256}) {
        files << QStringLiteral(":/images/mainwindow/tarsell-%1.png").arg(size);
    }
    files << QStringLiteral(":/images/mainwindow/tarsell.png");
    return PictureFilesIcon(files);
}

QString VersionText(const QString& fileVersion) {
    if (fileVersion.trimmed().isEmpty()) {
        return {};
    }
    const QStringList parts = fileVersion.trimmed().split(u'.');
    if (parts.size() > 4) {
        return {};
    }
    QStringList numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        // Each number has to fit in 16 bits: 65535 passes and 65536 does not. An empty part, as in
        // "1..2", fails the conversion and is rejected here too.
        if (!ok || value > 0xFFFF) {
            return {};
        }
        // Writing the parsed value back, not the original part, drops spare zeros: "01" becomes
        // "1".
        numbers << QString::number(value);
    }
    while (numbers.size() < 4) {
        numbers << QStringLiteral("0");
    }
    return QStringLiteral(" Versión ") + numbers.join(u'.');
}

// ActiveLabel

ActiveLabel::ActiveLabel(QWidget* parent) : QLabel(parent) {}

// QLabel would leave the press unaccepted and it would travel to the parent, which would then
// receive the release as well. Accepting it makes this label the receiver of the release that
// clicked() depends on.
void ActiveLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ActiveLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The position is relative to the label, so pressing and then dragging off before letting go
    // cancels the click, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

void ActiveLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepted, so the double click does not also reach the widget underneath.
    event->accept();
    // Qt delivers a double click as press, release, double click, release. With the left button,
    // clicked() is therefore emitted before this signal and again after it.
    Q_EMIT doubleClicked();
}

void ActiveLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    Q_EMIT hovered(true);
}

void ActiveLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    Q_EMIT hovered(false);
}

// SecretPanel

SecretPanel::SecretPanel(QWidget* parent)
    : QWidget(parent), font_(QStringLiteral("Times New Roman")), scroll_(new QTimer(this)) {
    // If Times New Roman is not installed, the hint steers the font matching towards another serif
    // face.
    font_.setStyleHint(QFont::Serif);
    // The size is in pixels, like the one-pixel scroll step, so the screen's DPI setting does not
    // change it.
    font_.setPixelSize(12);
    font_.setBold(true);
    scroll_->setInterval(kScrollIntervalMs);
    connect(scroll_, &QTimer::timeout, this, &SecretPanel::step);
}

// Switches between showing the child widgets and scrolling the text. Going back makes every direct
// child visible, so a child hidden for some other reason would reappear.
void SecretPanel::setActive(bool active) {
    // A repeated activation must not get past here, or the text would jump back to its starting
    // position.
    if (active == active_) {
        return;
    }
    active_ = active;
    // Direct children are enough, because anything nested deeper is hidden and shown along with
    // its parent.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->setVisible(!active);
    }
    if (active) {
        // The first line starts just below the bottom edge and scrolls into view.
        offset_ = height();
        scroll_->start();
    } else {
        scroll_->stop();
    }
    update();
}

void SecretPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The background has to come first, since the text is drawn over it. The painter lives only
    // during this event, so a handler must draw before it returns and must not keep the pointer.
    Q_EMIT paintClient(&painter, rect());
    if (!active_) {
        return;
    }
    // Font and pen are set after the signal, so whatever the handler left in the painter does not
    // affect the text.
    painter.setFont(font_);
    painter.setPen(Qt::black);
    const int lineHeight = QFontMetrics(font_).height();
    for (int i = 0; i < lines_.size(); ++i) {
        const QRect line(0, offset_ + i * lineHeight, width(), lineHeight);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, lines_.at(i));
    }
}

void SecretPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT doubleClicked();
}

void SecretPanel::step() {
    const int lineHeight = QFontMetrics(font_).height();
    --offset_;
    // Once the last line has left the top, the text starts again from the bottom edge.
    if (offset_ + static_cast<int>(lines_.size()) * lineHeight < 0) {
        offset_ = height();
    }
    update();
}

// AboutForm

AboutForm::AboutForm(QWidget* parent) : QDialog(parent) {
    initMainWindowResources();
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Acerca de Tarsell"));
    // These flags replace the defaults, leaving a title bar with just a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(applicationIcon());
    // The size must be fixed before the panel is created, because the panel takes its geometry
    // from rect() and lweb takes its width from the dialog.
    setFixedSize(395, 528);

    SecretPanel1 = new SecretPanel(this);
    SecretPanel1->setObjectName(QStringLiteral("SecretPanel1"));
    SecretPanel1->setGeometry(rect());
    SecretPanel1->setLines({QStringLiteral("Tarsell.")});

    AppIcon = new ActiveLabel(SecretPanel1);
    AppIcon->setObjectName(QStringLiteral("AppIcon"));
    AppIcon->setGeometry(21, 8, 32, 32);
    // The size is in logical pixels; passing the screen's ratio asks for 64 real pixels at a ratio
    // of 2, which keeps the icon sharp.
    AppIcon->setPixmap(applicationIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    AppIcon->setToolTip(
        QStringLiteral("Haga doble click aquí para saber mas sobre este producto..."));

    WebLabel = new ActiveLabel(SecretPanel1);
    WebLabel->setObjectName(QStringLiteral("WebLabel"));
    WebLabel->setGeometry(60, 8, 285, 30);
    WebLabel->setText(QStringLiteral("Tarsell"));
    WebLabel->setAlignment(Qt::AlignCenter);
    WebLabel->setWordWrap(true);
    QFont titleFont = WebLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSize(16);
    WebLabel->setFont(titleFont);
    WebLabel->setToolTip(QString::fromLatin1(kProjectWebCaption));
    auto* shadow = new QGraphicsDropShadowEffect(WebLabel);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(3);
    shadow->setColor(QColor(0, 0, 0, 110));
    // The label takes ownership of the effect.
    WebLabel->setGraphicsEffect(shadow);

    Label1 = new QLabel(SecretPanel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(13, 46);

    Label7 = new QLabel(SecretPanel1);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->move(13, 66);

    Bevel1 = new QFrame(SecretPanel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(3, 116, 388, 3);

    Image1 = new QLabel(SecretPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(14, 123, 368, 297);
    // Going through QIcon fits the picture into the given size with its proportions kept, and does
    // not enlarge a smaller one.
    Image1->setPixmap(QIcon(QStringLiteral(":/images/mainwindow/ilustracion.png"))
                          .pixmap(QSize(368, 297), devicePixelRatioF()));

    lweb = new ActiveLabel(SecretPanel1);
    lweb->setObjectName(QStringLiteral("lweb"));
    lweb->setText(QString::fromLatin1(kProjectWebCaption));
    lweb->setAlignment(Qt::AlignCenter);
    lweb->setGeometry(0, 446, width(), 28);
    lweb->setCursor(Qt::PointingHandCursor);
    lweb->setToolTip(QString::fromLatin1(kProjectWebAddress));

    OkBtn = new QPushButton(QStringLiteral("OK"), SecretPanel1);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(159, 490, 77, 25);
    OkBtn->setDefault(true);

    connect(AppIcon, &ActiveLabel::doubleClicked, this, &AboutForm::AppIconDblClick);
    connect(SecretPanel1, &SecretPanel::doubleClicked, this, &AboutForm::SecretPanel1DblClick);
    // Sender and receiver share a thread, so the slot runs inside the emit, while the painter is
    // still open. A queued connection would break the painting.
    connect(SecretPanel1, &SecretPanel::paintClient, this, &AboutForm::SecretPanel1PaintClient);
    connect(WebLabel, &ActiveLabel::clicked, this, &AboutForm::LabelClick);
    connect(WebLabel, &ActiveLabel::hovered, this, &AboutForm::LabelMouseEnter);
    connect(lweb, &ActiveLabel::clicked, this, &AboutForm::lwebClick);
    connect(lweb, &ActiveLabel::hovered, this, [this](bool over) {
        setTextColour(lweb, over ? QColor(Qt::blue) : QColor(Qt::black));
    });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    // This comes last because it fills labels that must already exist.
    FormCreate();
}

void AboutForm::FormCreate() {
    AppIcon->setCursor(Qt::PointingHandCursor);
    WebLabel->setCursor(Qt::PointingHandCursor);
    Label1->setText(GetVersionText());
    // The label was given a position but no size, so it has to grow to fit its text or the text
    // could be cut off.
    Label1->adjustSize();
    Label7->setText(ExecutableDateText(QCoreApplication::applicationFilePath()));
    Label7->adjustSize();
}

QString AboutForm::GetVersionText() {
#ifdef TARSELL_VERSION
    return VersionText(QStringLiteral(TARSELL_VERSION));
#else
    return {};
#endif
}

// For a file that does not exist the date is invalid and prints as nothing, leaving just the
// caption.
QString AboutForm::ExecutableDateText(const QString& executable) {
    // Day, month and four-digit year: the short date of the Spanish locale on the original
    // platform, and the form in which the system shows every date.
    return QStringLiteral("Fecha del ejecutable:  ") +
           QFileInfo(executable).lastModified().date().toString(QStringLiteral("dd/MM/yyyy"));
}

void AboutForm::AppIconDblClick() {
    SecretPanel1->setActive(true);
}

// The icon is hidden while the text scrolls, so the way back is a double click on the panel
// itself. On an inactive panel this changes nothing.
void AboutForm::SecretPanel1DblClick() {
    SecretPanel1->setActive(false);
}

// Paints the plain window colour while the widgets show, and a grey gradient, lighter towards the
// bottom, behind the scrolling text.
void AboutForm::SecretPanel1PaintClient(QPainter* canvas, const QRect& rect) {
    if (!SecretPanel1->isActive()) {
        canvas->fillRect(rect, SecretPanel1->palette().window());
        return;
    }
    constexpr int kBands = 64;
    for (int band = 0; band < kBands; ++band) {
        // Multiplying before dividing spreads the rounding over the bands, and each band ends
        // where the next begins, so no gap appears. At height 528, band 0 covers 0 to 8 and band 3
        // covers 24 to 33.
        const int top = rect.top() + rect.height() * band / kBands;
        const int bottom = rect.top() + rect.height() * (band + 1) / kBands;
        // Dividing by kBands - 1 makes the last band reach the end value exactly: band 0 is 128,
        // band 32 is 160 and band 63 is 192.
        const int level = 128 + (192 - 128) * band / (kBands - 1);
        canvas->fillRect(QRect(rect.left(), top, rect.width(), bottom - top),
                         QColor(level, level, level));
    }
}

void AboutForm::LabelClick() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kProjectWebAddress)));
}

void AboutForm::LabelMouseEnter(bool over) {
    // The colours come from the dialog's palette, which setTextColour leaves alone on the label,
    // so the normal colour can be restored when the mouse leaves.
    setTextColour(WebLabel, palette().color(over ? QPalette::Highlight : QPalette::WindowText));
}

void AboutForm::lwebClick() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kProjectWebAddress)));
}

void AboutForm::keyPressEvent(QKeyEvent* event) {
    // The OK button is also the cancel button: Escape closes with OK, as Enter does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Escape with reject(); clicking the button ends in accept(), so both
        // ways out give the same result.
        OkBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tarsell

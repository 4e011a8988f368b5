// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/presentationpreviewpanel.h"

#include "core/error.h"
#include "declaration/core/yearchecktexts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarsell {

namespace {

QLabel* previewLine(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);  // a long list of years is read whole, never cut at the edge
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString linesText(int lines) {
    return lines == 1 ? QStringLiteral("El fichero tendrá 1 línea, una por registro de la tabla.")
                      : QStringLiteral("El fichero tendrá %1 líneas, una por registro de la tabla.")
                            .arg(lines);
}

}  // namespace

PresentationPreviewPanel::PresentationPreviewPanel(DeclarationStore& store, QWidget* parent)
    : QFrame(parent), store_(store) {
    setObjectName(QStringLiteral("previsto"));
    setFrameShape(QFrame::StyledPanel);
    lines_ = previewLine("lineasprevistas", this);
    otherYears_ = previewLine("otrosejercicios", this);
    otherYears_->setStyleSheet(QStringLiteral("color: #b00000;"));
    check_ = previewLine("comprobacionprevista", this);
    check_->setTextFormat(Qt::RichText);
    check_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                    Qt::LinksAccessibleByKeyboard);
    connect(check_, &QLabel::linkActivated, this, [this] { Q_EMIT checkRequested(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(lines_);
    layout->addWidget(otherYears_);
    layout->addWidget(check_);

    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, &PresentationPreviewPanel::refreshNow);
}

void PresentationPreviewPanel::setYearText(const QString& yearText) {
    yearText_ = yearText;
    pause_.start();
}

void PresentationPreviewPanel::recordsChanged() {
    pause_.start();
}

void PresentationPreviewPanel::refreshNow() {
    pause_.stop();
    try {
        display(PreviewPresentationFile(store_, yearText_, QDate::currentDate()));
    } catch (const TarsellError& error) {
        // Only a view: the file and the check report a table they cannot read themselves.
        preview_ = {};
        lines_->setText(
            QStringLiteral("No se pudieron leer los registros: %1").arg(error.message()));
        otherYears_->clear();
        otherYears_->hide();
        check_->clear();
    }
}

void PresentationPreviewPanel::display(const PresentationPreview& preview) {
    preview_ = preview;
    lines_->setText(linesText(preview.lines));
    const QString others = OtherYearsText(preview);
    otherYears_->setText(others.isEmpty() ? QString() : others + u'.');
    otherYears_->setVisible(!others.isEmpty());
    if (preview.year == 0) {
        check_->setText(
            QStringLiteral("Escriba las cuatro cifras del ejercicio para comprobar sus datos."));
        return;
    }
    const QString counts = ProblemCountText(preview.errors, preview.warnings);
    const QString found =
        counts.isEmpty()
            ? QStringLiteral("La comprobación de %1 no encuentra problemas.").arg(preview.year)
            : QStringLiteral("La comprobación de %1 encuentra %2.").arg(preview.year).arg(counts);
    check_->setText(found.toHtmlEscaped() +
                    QStringLiteral(" <a href=\"comprobar\">Ver la comprobación</a>"));
}

}  // namespace tarsell

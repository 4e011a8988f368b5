// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/centredialog.h"

#include "core/error.h"
#include "declaration/core/presentationfile.h"
#include "declaration/windows/optionaldateedit.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "register/taxid.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// Turns a chosen picture into a bounded PNG, and edits the centre's data in a dialog over a
// CentreStore. The constructor builds the boxes, reads the record into loaded_ and spreads it over
// them with fill(); data() goes the other way, and its result is either compared with loaded_ on
// cancelling or saved on accepting. The logo's bytes live in logo_, not in a box, so showLogo()
// has to follow each change to it. Nothing reaches the database before FormCloseQuery() accepts
// the values. ShowCentreDialog() supplies the store from the running data module.
constexpr int kMargin = 10;
// A picture this large would not be a logo; refused before it is decoded.
constexpr qint64 kLargestPixels = 40'000'000;
// Needed beside the pixel count: a strip of 30,000 × 100 has only 3 million pixels but is refused
// for its side, while 20,000 × 2,000 is exactly 40 million and still passes.
constexpr int kLargestSide = 20'000;
// At four bytes a pixel the largest picture let through needs about 153 MB, which fits. At eight
// bytes a pixel it would need twice that, and the reader refuses it.
constexpr int kDecodeLimitMb = 256;

const QString kCaption = QStringLiteral("Datos del centro");

// Both values go into one arg() call, so a "%2" that happens to be in the path is not taken for
// the place of the cause.
QString LogoRefusal(const QString& path, const QString& cause) {
    return QStringLiteral("No se puede usar «%1» como logotipo: %2.")
        .arg(QDir::toNativeSeparators(path), cause);
}

// The parent owns the edit. The maximum length also cuts text set by code, so fill() shows no more
// than that many characters.
QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

// The checks go from cheap to costly: file size, format, dimensions, and only then the decoding.
// An empty result is the sign of failure, and `error` may be null when the caller does not want
// the message.
QByteArray PrepareLogo(const QString& path, QString* error) {
    const auto fail = [&](const QString& cause) {
        if (error) {
            *error = LogoRefusal(path, cause);
        }
        return QByteArray();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("no se puede abrir"));
    }
    if (file.size() > kLogoFileBytes) {
        return fail(QStringLiteral("ocupa más de %1 MB").arg(kLogoFileBytes / (1024 * 1024)));
    }
    // The read has its own bound, so the memory used does not depend on the size reported above.
    const QByteArray bytes = file.read(kLogoFileBytes + 1);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader works on the buffer in memory and does not own it; the buffer is declared first
    // so that it outlives the reader.
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMb);
    const QSize size = reader.size();
    if (!reader.canRead()) {
        return fail(QStringLiteral("no es una imagen que se pueda leer (PNG, JPEG, BMP, GIF...)"));
    }
    // The size comes from the picture's header, before any pixel is decoded. A format that does
    // not tell its size gives an invalid one and passes here; the allocation limit then decides in
    // read().
    if (size.isValid() && (size.width() > kLargestSide || size.height() > kLargestSide ||
                           qint64(size.width()) * size.height() > kLargestPixels)) {
        return fail(QStringLiteral("la imagen es demasiado grande (%1 × %2 puntos)")
                        .arg(size.width())
                        .arg(size.height()));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return fail(QStringLiteral("la imagen está dañada o es demasiado grande"));
    }
    // Only shrinks: 1200 × 300 becomes 600 × 150, while 100 × 40 stays as it is.
    if (image.width() > kLogoSide || image.height() > kLogoSide) {
        image = image.scaled(kLogoSide, kLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Encoded again even when the source is already a PNG, so what is kept is just the decoded
    // picture in one format. Of an animation only the first frame remains.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) {
        return fail(QStringLiteral("no se pudo convertir a PNG"));
    }
    return png;
}

CentreDialog::CentreDialog(CentreStore store, QWidget* parent)
    : DataDialog(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("dlgcentro"));
    setWindowTitle(kCaption);
    setDialogSize(kWidth, kHeight);
    buildLayout();
    // Read after the boxes exist, because fill() writes into them. An error thrown here leaves the
    // constructor, and ShowCentreDialog() reports it.
    loaded_ = store_.load();
    fill(loaded_);
}

CentreDialog::~CentreDialog() {
    // Closing the dialog takes the focus from its boxes after this part of it is gone: their
    // signals must not reach it then.
    nif_->disconnect(this);
}

// Must run before fill(), showLogo() or data(), which use the pointers set here without checking
// them. Each box belongs to its group box and each group box to the dialog, so none is deleted by
// hand.
void CentreDialog::buildLayout() {
    auto* centre = new QGroupBox(QStringLiteral(" Centro "), this);
    nombre_ = NewEdit(centre, "nombre", 200);
    nif_ = NewEdit(centre, "nif", 20);
    nif_->setFixedWidth(130);
    direccion_ = NewEdit(centre, "direccion", 200);
    codigoPostal_ = NewEdit(centre, "codigopostal", 10);
    codigoPostal_->setFixedWidth(80);
    localidad_ = NewEdit(centre, "localidad", 200);
    provincia_ = NewEdit(centre, "provincia", 200);
    telefono_ = NewEdit(centre, "telefono", 40);
    telefono_->setFixedWidth(160);
    correo_ = NewEdit(centre, "correo", 200);
    // The identifier in the agency's form as soon as the user leaves the box.
    connect(nif_, &QLineEdit::editingFinished, this,
            [this] { nif_->setText(NormalizeTaxId(nif_->text())); });
    auto* centreForm = new QFormLayout(centre);
    centreForm->addRow(QStringLiteral("Nom&bre del centro"), nombre_);
    centreForm->addRow(QStringLiteral("&NIF"), nif_);
    centreForm->addRow(QStringLiteral("&Dirección"), direccion_);
    auto* place = new QHBoxLayout;
    place->addWidget(codigoPostal_);
    place->addSpacing(12);
    auto* localityLabel = new QLabel(QStringLiteral("&Localidad"), centre);
    localityLabel->setBuddy(localidad_);
    place->addWidget(localityLabel);
    place->addWidget(localidad_, 1);
    // This row's field is a layout, not a single widget, so the form cannot tie the label's access
    // key to a box by itself; the buddy is set by hand.
    auto* postcodeLabel = new QLabel(QStringLiteral("Código &postal"), centre);
    postcodeLabel->setBuddy(codigoPostal_);
    centreForm->addRow(postcodeLabel, place);
    centreForm->addRow(QStringLiteral("P&rovincia"), provincia_);
    centreForm->addRow(QStringLiteral("Te&léfono"), telefono_);
    centreForm->addRow(QStringLiteral("Correo &electrónico"), correo_);

    auto* authorisation = new QGroupBox(QStringLiteral(" Autorización "), this);
    codauto_ = NewEdit(authorisation, "codauto", 40);
    codauto_->setFixedWidth(170);
    ffa_ = new OptionalDateEdit(authorisation);
    ffa_->setObjectName(QStringLiteral("ffa"));
    ffa_->setFixedWidth(150);
    ffa_->exemptFromLeaveCheck(cancelar());
    tipo_ = new QComboBox(authorisation);
    tipo_->setObjectName(QStringLiteral("tipoautorizacion"));
    // The order matters: fill() and data() treat index 0 as Education, 1 as Other and -1 as no
    // kind chosen.
    tipo_->addItems({AuthorisationKindText(AuthorisationKind::Education),
                     AuthorisationKindText(AuthorisationKind::Other)});
    ccaa_ = new QComboBox(authorisation);
    ccaa_->setObjectName(QStringLiteral("ccaa"));
    // Each item has to start with a two-character code and a space: data() keeps the first two
    // characters, and fill() finds the item again by that code and the space.
    ccaa_->addItems(CommunityItems());
    ccaa_->setMaxVisibleItems(20);
    ccaa_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tipo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* authorisationForm = new QFormLayout(authorisation);
    authorisationForm->addRow(QStringLiteral("Código de a&utorización"), codauto_);
    authorisationForm->addRow(QStringLiteral("Fin de la aut&orización"), ffa_);
    authorisationForm->addRow(QStringLiteral("Tipo de autori&zación"), tipo_);
    authorisationForm->addRow(QStringLiteral("Co&munidad autónoma"), ccaa_);

    auto* signature = new QGroupBox(QStringLiteral(" Firma de los certificados "), this);
    firmante_ = NewEdit(signature, "firmante", 200);
    cargo_ = NewEdit(signature, "cargo", 200);
    auto* signatureForm = new QFormLayout(signature);
    signatureForm->addRow(QStringLiteral("&Firmante"), firmante_);
    signatureForm->addRow(QStringLiteral("Car&go"), cargo_);

    auto* logo = new QGroupBox(QStringLiteral(" Logotipo "), this);
    logoView_ = new QLabel(logo);
    logoView_->setObjectName(QStringLiteral("logotipo"));
    logoView_->setFixedSize(160, 64);
    logoView_->setAlignment(Qt::AlignCenter);
    logoView_->setFrameShape(QFrame::StyledPanel);
    auto* choose = new QPushButton(QStringLiteral("Elegir &imagen..."), logo);
    choose->setObjectName(QStringLiteral("elegirlogo"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a line edit could
    // then press this one.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &CentreDialog::chooseLogo);
    auto* remove = new QPushButton(QStringLiteral("&Quitar"), logo);
    remove->setObjectName(QStringLiteral("quitarlogo"));
    remove->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this, [this] {
        // Clears only the copy in memory; the stored logo goes when the dialog is accepted, and
        // cancelling keeps it.
        logo_.clear();
        showLogo();
    });
    auto* logoRow = new QHBoxLayout(logo);
    logoRow->addWidget(logoView_);
    logoRow->addSpacing(8);
    logoRow->addWidget(choose);
    logoRow->addWidget(remove);
    logoRow->addStretch(1);

    // The centre on the left; its authorisation and who signs on the right; the logo below.
    auto* right = new QVBoxLayout;
    right->addWidget(authorisation);
    right->addWidget(signature);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addWidget(centre, 1);
    columns->addSpacing(6);
    columns->addLayout(right, 1);
    auto* page = new QVBoxLayout(this);
    // The layout covers the whole dialog, so the larger bottom margin keeps a strip of kBandHeight
    // free under the boxes.
    page->setContentsMargins(kMargin, kMargin, kMargin, kBandHeight + kMargin);
    page->addLayout(columns);
    page->addWidget(logo);
    page->addStretch(1);
    // The form's rows do not stretch the drop-downs: they are as wide as their items.
    for (QFormLayout* form : {centreForm, authorisationForm, signatureForm}) {
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    }
    nombre_->setFocus(Qt::OtherFocusReason);
}

void CentreDialog::fill(const CentreData& data) {
    nombre_->setText(data.name);
    nif_->setText(data.taxId);
    direccion_->setText(data.address);
    codigoPostal_->setText(data.postcode);
    localidad_->setText(data.locality);
    provincia_->setText(data.province);
    telefono_->setText(data.telephone);
    correo_->setText(data.email);
    codauto_->setText(data.authorisationCode);
    ffa_->setDate(data.authorisationEnd);
    tipo_->setCurrentIndex(data.authorisationKind == AuthorisationKind::Education ? 0
                           : data.authorisationKind == AuthorisationKind::Other   ? 1
                                                                                  : -1);
    // Starts from no selection, so an empty code or one that matches no item leaves the box blank
    // instead of on its first item. The space after the code keeps a short code from matching a
    // longer one: "1" does not match an item starting with "10 ".
    ccaa_->setCurrentIndex(-1);
    for (int i = 0; i < ccaa_->count(); ++i) {
        if (!data.community.isEmpty() && ccaa_->itemText(i).startsWith(data.community + u' ')) {
            ccaa_->setCurrentIndex(i);
        }
    }
    firmante_->setText(data.signer);
    cargo_->setText(data.signerRole);
    logo_ = data.logoPng;
    showLogo();
}

// Shows logo_ without changing it. With no logo, or bytes that do not decode, the label shows its
// text instead.
void CentreDialog::showLogo() {
    QImage image;
    if (!logo_.isEmpty() && image.loadFromData(logo_)) {
        // The label is 160 × 64, so the picture is fitted into 156 × 60: a 600 × 150 logo is drawn
        // at 156 × 39, and a 100 × 40 one grows to 150 × 60.
        logoView_->setPixmap(QPixmap::fromImage(image.scaled(
            logoView_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        logoView_->setPixmap({});
        logoView_->setText(QStringLiteral("Sin logotipo"));
    }
}

// Trims the text boxes, so spaces typed around a value neither count as a change nor get saved.
CentreData CentreDialog::data() const {
    CentreData data;
    data.name = nombre_->text().trimmed();
    // Normalised here too, so the result does not depend on the box having lost the focus first.
    data.taxId = NormalizeTaxId(nif_->text());
    data.address = direccion_->text().trimmed();
    data.postcode = codigoPostal_->text().trimmed();
    data.locality = localidad_->text().trimmed();
    data.province = provincia_->text().trimmed();
    data.telephone = telefono_->text().trimmed();
    data.email = correo_->text().trimmed();
    data.authorisationCode = codauto_->text().trimmed().toUpper();
    data.authorisationEnd = ffa_->date();
    data.authorisationKind = tipo_->currentIndex() == 0   ? AuthorisationKind::Education
                             : tipo_->currentIndex() == 1 ? AuthorisationKind::Other
                                                          : AuthorisationKind::None;
    data.community = ccaa_->currentIndex() >= 0 ? ccaa_->currentText().left(2) : QString();
    data.signer = firmante_->text().trimmed();
    data.signerRole = cargo_->text().trimmed();
    data.logoPng = logo_;
    return data;
}

bool CentreDialog::setLogoFromFile(const QString& path) {
    QString error;
    const QByteArray png = PrepareLogo(path, &error);
    // A refused picture leaves the previous logo in place.
    if (png.isEmpty()) {
        Messages::inform(error, kCaption, MessageIcon::Warning, this);
        return false;
    }
    logo_ = png;
    showLogo();
    return true;
}

void CentreDialog::chooseLogo() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Logotipo del centro"), QString(),
        QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.bmp *.gif);;Todos los ficheros (*)"));
    // The path is empty when the user cancels the file dialog.
    if (!path.isEmpty()) {
        setLogoFromFile(path);
    }
}

// Answers whether the dialog may close. When accepting, each refusal returns false before the
// save, so the boxes keep what was typed.
bool CentreDialog::FormCloseQuery(int result) {
    if (result != QDialog::Accepted) {
        // What was typed is lost only when the user says so, as in every data dialog.
        return data() == loaded_ ||
               Messages::askBeforeDestroying(QStringLiteral("¿ Cancelar edición ?"),
                                             QStringLiteral("Atención"), this);
    }
    // Checked before data() is called, since data() takes only the date and would not show that
    // the text typed there is unacceptable.
    if (!ffa_->isAcceptable()) {
        ffa_->refuseText();
        return false;
    }
    const CentreData current = data();
    // An empty identifier is allowed. The check uses the normalised form, while the message quotes
    // the box as the user sees it.
    if (!current.taxId.isEmpty() && !IsValidCentreTaxId(current.taxId)) {
        Messages::inform(QStringLiteral("El NIF del centro «%1» no es válido.").arg(nif_->text()),
                         kCaption, MessageIcon::Warning, this);
        nif_->setFocus(Qt::OtherFocusReason);
        nif_->selectAll();
        return false;
    }
    try {
        store_.save(current);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    return true;
}

bool ShowCentreDialog(QWidget* parent) {
    DataModule* module = dm1();
    // The centre's data needs the SQL store's database. With no data module, or another kind of
    // store, the answer is false without a message, the same as when the user cancels.
    auto* sql = module ? dynamic_cast<SqlDeclarationStore*>(&module->store()) : nullptr;
    if (!sql) {
        return false;
    }
    try {
        // The dialog is created by the function passed here, inside the try, because its
        // constructor reads the database and can throw.
        return ShowModalDialog(
                   [&] {
                       return std::unique_ptr<QDialog>(std::make_unique<CentreDialog>(
                           CentreStore(sql->database(), sql->location()), parent));
                   },
                   DialogPlacement::CentredOnScreen) == QDialog::Accepted;
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), parent);
        return false;
    }
}

}  // namespace tarsell

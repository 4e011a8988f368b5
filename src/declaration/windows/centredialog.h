// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/windows/datadialog.h"
#include "register/centredata.h"

#include <QByteArray>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tarsell {

class OptionalDateEdit;

// The logo a user chose, as the centre's data keeps it: a picture file of at most
// kLogoFileBytes, read within an allocation limit and made at most kLogoSide pixels on its
// longer side, as PNG. Empty and a Spanish message naming the file when it is no picture that
// can be read, or too large.
inline constexpr qint64 kLogoFileBytes = 8 * 1024 * 1024;
inline constexpr int kLogoSide = 600;
QByteArray PrepareLogo(const QString& path, QString* error);

// "Datos del centro": the centre's data, entered once for every report and the presentation
// dialog. "Aceptar" checks and saves it in one transaction in the register's database;
// a refused value keeps the dialog open with the focus on it.
class CentreDialog : public DataDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 940;
    static constexpr int kHeight = 440;

    // Reads the data through `store`; throws TarsellError when it cannot be read.
    explicit CentreDialog(CentreStore store, QWidget* parent = nullptr);
    ~CentreDialog() override;

    QLineEdit* nombre() const { return nombre_; }
    QLineEdit* nif() const { return nif_; }
    QLineEdit* codauto() const { return codauto_; }
    OptionalDateEdit* ffa() const { return ffa_; }
    QComboBox* tipo() const { return tipo_; }
    QComboBox* ccaa() const { return ccaa_; }
    QLabel* logoView() const { return logoView_; }

    // What the boxes hold now.
    CentreData data() const;
    // Takes the picture file as the logo; false (and the message shown) when it is refused.
    bool setLogoFromFile(const QString& path);

protected:
    bool FormCloseQuery(int result) override;

private:
    void buildLayout();
    void fill(const CentreData& data);
    void showLogo();
    void chooseLogo();

    CentreStore store_;
    CentreData loaded_;  // as read, to tell whether the user changed anything
    QLineEdit* nombre_ = nullptr;
    QLineEdit* nif_ = nullptr;
    QLineEdit* direccion_ = nullptr;
    QLineEdit* codigoPostal_ = nullptr;
    QLineEdit* localidad_ = nullptr;
    QLineEdit* provincia_ = nullptr;
    QLineEdit* telefono_ = nullptr;
    QLineEdit* correo_ = nullptr;
    QLineEdit* codauto_ = nullptr;
    OptionalDateEdit* ffa_ = nullptr;
    QComboBox* tipo_ = nullptr;
    QComboBox* ccaa_ = nullptr;
    QLineEdit* firmante_ = nullptr;
    QLineEdit* cargo_ = nullptr;
    QLabel* logoView_ = nullptr;
    QByteArray logo_;
};

// Opens "Datos del centro" over the running data module's register; an error reading it is
// shown. Answers whether the data was saved.
bool ShowCentreDialog(QWidget* parent = nullptr);

}  // namespace tarsell

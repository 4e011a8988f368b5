// SPDX-License-Identifier: GPL-3.0-or-later
// A saved grid view (ini/<window>_vistas.ini) on any bytes: restoring it on a grid never
// crashes nor hangs, whatever positions, indexes, widths and filters it holds.

#include "fuzzinput.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridview.h"

#include <QApplication>
#include <QSettings>
#include <QStandardItemModel>

using namespace tarsell;

namespace {

std::unique_ptr<QStandardItemModel> Rows() {
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    model->setHorizontalHeaderLabels({"Codnin", "nombren", "Ano", "Ene"});
    for (int i = 0; i < 5; ++i) {
        QList<QStandardItem*> row;
        for (const QVariant& value :
             {QVariant(i + 1), QVariant(QStringLiteral("Niño %1").arg(i % 3)),
              QVariant(2020 + i % 2), QVariant(10.5 * i)}) {
            auto* item = new QStandardItem;
            item->setData(value, Qt::EditRole);
            row << item;
        }
        model->appendRow(row);
    }
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::InputFile(data, size, QStringLiteral("brwaeat2018_vistas.ini"));
    const auto model = Rows();
    DataGrid grid;
    grid.setSourceModel(model.get());
    QSettings settings(path, QSettings::IniFormat);
    RestoreGridView(grid, settings);
    // The grid as restored is what the next save writes and the next start reads.
    const GridViewState state = grid.viewState();
    DataGrid again;
    again.setSourceModel(model.get());
    again.applyViewState(state);
    return 0;
}

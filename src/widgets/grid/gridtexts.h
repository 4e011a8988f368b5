// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/tabulartexts.h"

#include <QString>

// The Spanish texts of the data grid that users meet in the browsers. Every widget of the grid
// takes its texts from here, so the whole grid speaks one language.
namespace tarsell::GridTexts {

// The texts of sorting, grouping, filtering and summaries, shared with reports and exports.
using namespace TabularTexts;

// Menus.
inline const QString None = QStringLiteral("Ninguno");
// Being inline, each text is one object shared by the source files that include this header. A
// name declared here hides the same name from TabularTexts whenever it is written as
// GridTexts::name, so check there first when adding one. Saved views store sort directions as the
// fixed keys "ascending" and "descending", so rewording these entries leaves stored views
// readable.
inline const QString SortAscending = QStringLiteral("Ordenar Ascendente");
inline const QString SortDescending = QStringLiteral("Ordenar Descendente");
// Accented letters reach the screen intact only if the compiler reads this header as UTF-8, the
// encoding it must also be saved in.
inline const QString ClearSorting = QStringLiteral("Eliminar Ordenación");
inline const QString GroupByThisField = QStringLiteral("Agrupar por este campo");
inline const QString RemoveFromGroup = QStringLiteral("Remover del grupo");
// The escaped quotes belong to the text: the user sees Panel "Agrupar por", quotes included.
inline const QString GroupByBox = QStringLiteral("Panel \"Agrupar por\"");
inline const QString Alignment = QStringLiteral("Alineación");
// The words of the three alignments can change freely: a saved view records "left", "right" or
// "center" through alignmentKey, not these texts.
inline const QString AlignLeft = QStringLiteral("Alineación Izquierda");
inline const QString AlignRight = QStringLiteral("Alineación Derecha");
inline const QString AlignCenter = QStringLiteral("Alineación Centrada");
inline const QString RemoveThisColumn = QStringLiteral("Remover esta columna");
inline const QString FieldChooser = QStringLiteral("Selector de campos");
inline const QString BestFit = QStringLiteral("Mejor distribución");
// Same wording as BestFit with the scope added in parentheses, so the two should be changed
// together.
inline const QString BestFitAllColumns = QStringLiteral("Mejor distribución (Todas las columnas)");
inline const QString Footer = QStringLiteral("Pie");
inline const QString GroupFooters = QStringLiteral("Pies de grupo");

// The grid itself.
inline const QString NoDataToDisplay = QStringLiteral("<No hay datos a mostrar>");
// A full sentence, far longer than the other texts of the grid itself, so the place that shows it
// needs room for it or has to shorten it.
inline const QString GroupByBoxHint =
    QStringLiteral("Arrastre una columna aquí para agrupar por dicha columna");
inline const QString CustomizationCaption = QStringLiteral("Personalización");
inline const QString CustomizationColumnsPage = QStringLiteral("Columnas");
// The angle brackets are literal characters, as in NoDataToDisplay. Show both as plain text,
// because read as HTML the whole text would be taken for a tag.
inline const QString EmptyFilter = QStringLiteral("<Filtro Vacío>");
inline const QString FilterCustomizeButton = QStringLiteral("Personalizar...");
inline const QString QuickCustomizationHint =
    QStringLiteral("Haga click aquí para seleccionar las columas visibles");

// Deleting (the browsers' grids are read-only; kept for grids that allow it).
inline const QString DeleteConfirmationCaption = QStringLiteral("Confirmar");
// The singular and plural questions are separate fixed texts with no placeholder, so the caller
// picks one by the number of records and cannot insert a count.
inline const QString DeleteRecordQuestion = QStringLiteral("¿Borrar registro?");
inline const QString DeleteSelectedRecordsQuestion =
    QStringLiteral("¿Borrar todos los registros seleccionados?");

// Record navigator hints.
inline const QString NavigatorFirst = QStringLiteral("Primer registro");
inline const QString NavigatorPrior = QStringLiteral("Registro anterior");
inline const QString NavigatorPriorPage = QStringLiteral("Página anterior");
inline const QString NavigatorNext = QStringLiteral("Siguiente registro");
inline const QString NavigatorNextPage = QStringLiteral("Siguiente página");
inline const QString NavigatorLast = QStringLiteral("Último registro");
inline const QString NavigatorInsert = QStringLiteral("Insertar registro");
inline const QString NavigatorDelete = QStringLiteral("Borrar registro");
inline const QString NavigatorEdit = QStringLiteral("Editar registro");
inline const QString NavigatorPost = QStringLiteral("Grabar edición");
// Longer than the plain Cancel further down, because it names what is cancelled; the two are not
// interchangeable.
inline const QString NavigatorCancel = QStringLiteral("Cancelar edición");
inline const QString NavigatorRefresh = QStringLiteral("Actualizar datos");
inline const QString NavigatorSaveBookmark = QStringLiteral("Guardar Marca");
inline const QString NavigatorGotoBookmark = QStringLiteral("Volver a Marca");
inline const QString NavigatorFilter = QStringLiteral("Filtrar datos");
inline const QString NavigatorDeleteQuestion = QStringLiteral("¿Desea borrar este el registro?");

// Filtering.
inline const QString CustomFilterCaption = QStringLiteral("Filtro Personalizado");
inline const QString FilterBuilderCaption = QStringLiteral("Constructor de Filtro");
// This text and the other parenthesised ones can also occur as real values in a column, so code
// that must know which entry was chosen should not rely on comparing the displayed text.
inline const QString FilterAll = QStringLiteral("(Todos)");
inline const QString FilterCustom = QStringLiteral("(Personalizado...)");
inline const QString FilterBlanks = QStringLiteral("(Vacíos)");
inline const QString FilterNonBlanks = QStringLiteral("(NoVacíos)");

// Texts of this grid beyond the classic set: dialogs, group rows, the navigator's record count.
inline const QString Accept = QStringLiteral("Aceptar");
inline const QString Cancel = QStringLiteral("Cancelar");
inline const QString ShowRowsWhere = QStringLiteral("Mostrar filas donde:");
inline const QString FilterAnd = QStringLiteral("Y");
inline const QString FilterOr = QStringLiteral("O");
inline const QString FilterColumn = QStringLiteral("Columna:");
inline const QString FilterActiveCheck = QStringLiteral("Activar el filtro");
inline const QString FilterClear = QStringLiteral("Quitar el filtro");
inline const QString FilterRecent = QStringLiteral("Filtros recientes");
inline const QString ExpandAll = QStringLiteral("Expandir todo");
inline const QString CollapseAll = QStringLiteral("Contraer todo");
inline const QString ClearGrouping = QStringLiteral("Eliminar agrupación");
// Fill %1 with the record's number and %2 with the total: arg(3).arg(12) gives "Registro 3 de 12".
// A translation may swap the two markers but must keep both.
inline const QString NavigatorRecordOf = QStringLiteral("Registro %1 de %2");
// Has no placeholder, so use it as it is; calling arg() on it would only produce a run-time
// warning from Qt.
inline const QString NavigatorNoRecords = QStringLiteral("Sin registros");

}  // namespace tarsell::GridTexts

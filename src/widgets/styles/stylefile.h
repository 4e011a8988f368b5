// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/gridstyle.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tarsell {

// The style file: one INI section per style sheet, named after its caption; one key per styled
// element, named after the element, with the value
//     colour,textColor[,fontName,size,[BIUS]]
// where a colour is the platform's colour number (0x00BBGGRR as a decimal integer, negative for
// the system colours) or "default"; a bitmap goes, as the upper-case hexadecimal digits of a
// bitmap file, into the keys element + "Bitmap" + 0, 1, 2 … of at most 2047 digits each.

// The element's key in the style file ("Content", "GroupByBox", …) and back; letter case is
// ignored when reading.
QString GridStyleElementName(GridStyleElement element);
std::optional<GridStyleElement> GridStyleElementFromName(const QString& name);

// A colour number of the style file as a colour: 0x00BBGGRR, or 0xFF0000nn for the system colour
// nn taken from the application's palette. Nothing for numbers that name no paintable colour.
std::optional<QColor> ColorFromNumber(qint64 number);
// The colour number of an ordinary colour (0x00BBGGRR).
qint64 ColorNumber(const QColor& color);

// The style sheets of a style file's text, one per section with keys, in file order. Never
// fails: a value or bitmap that cannot be read leaves that value unassigned, and a key whose
// value has nothing readable, or that names no element, is skipped.
std::vector<std::unique_ptr<GridStyleSheet>> ReadStyleSheets(const QString& text);
// The same from a file; a missing or unreadable file gives no style sheets. The text is read
// as UTF-8, or as Windows-1252 when it is not valid UTF-8.
std::vector<std::unique_ptr<GridStyleSheet>> ReadStyleFile(const QString& path);

// The style file's text after writing every style of the sheets over the present text:
// sections and keys not rewritten stay where they were, new sections go at the end. The present
// text unchanged when no sheet has any style.
QString WriteStyleSheets(const QString& presentText, const QList<const GridStyleSheet*>& sheets);
// The same into a file, replaced as a whole only when fully written; the file is not touched
// when no sheet has any style. Throws TarsellError with a Spanish text when the file cannot be
// read or written; the file is then unchanged.
void WriteStyleFile(const QString& path, const QList<const GridStyleSheet*>& sheets);

}  // namespace tarsell

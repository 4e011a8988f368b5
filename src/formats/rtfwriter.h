// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Writes a rich-text document (.rtf) holding `title` and one table, landscape, whose header
// row repeats on every page. Text outside ASCII goes as Unicode escapes.
std::unique_ptr<TableWriter> CreateRtfWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title);

// `text` as RTF: braces and backslashes escaped, line breaks and tabs as control words,
// other characters beyond ASCII as \uN with "?" for readers that do not know them.
QByteArray RtfEscape(const QString& text);

}  // namespace tarsell

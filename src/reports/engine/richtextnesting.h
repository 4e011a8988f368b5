// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

namespace tarsell::reports {

// How deeply a rich text's HTML nests. Qt lays out a table inside a table twice over, so its
// time doubles with every level, and its HTML import slows down with deep nesting of any
// element: both are bounded before a text reaches Qt.
struct RichTextNesting {
    // Measuring stops as soon as a limit is passed.
    int elements = 0;  // the deepest chain of elements
    int tables = 0;    // the deepest chain of tables inside tables

    static constexpr int kMaxElements = 100;
    static constexpr int kMaxTables = 6;

    static RichTextNesting Measure(QStringView html);
    // Empty when the text may be laid out; otherwise the cause, in Spanish, with the limit.
    QString excess() const;
};

}  // namespace tarsell::reports

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

namespace tarsell::GridIcons {

// Small glyphs of the grid, drawn rather than loaded so they stay crisp at any scale.
enum class Glyph {
    First,
    PriorPage,
    Prior,
    Next,
    NextPage,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    SaveBookmark,
    GotoBookmark,
    Filter,
    Close,
    Columns,
};

QIcon icon(Glyph glyph);

}  // namespace tarsell::GridIcons

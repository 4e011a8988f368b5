// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <vector>

namespace tarsell::pdf {

// One TrueType face as a PDF document embeds it: the glyphs its pages showed, kept under
// their own numbers (the pages name glyphs by the face's numbering), everything else cut out.
// Faces without TrueType outlines (CFF) cannot be embedded this way: isEmbeddable() says so
// and their glyphs are drawn as outlines instead.
class EmbeddedFont {
public:
    explicit EmbeddedFont(const QRawFont& face);

    // What tells faces apart (a face at every size is the same face).
    static QString KeyOf(const QRawFont& face);

    bool isEmbeddable() const { return embeddable_; }
    // The glyph's advance in thousandths of the text size, as the file's widths say it.
    double width(quint32 glyph) const;
    // Marks the glyph as shown; false for a number outside the face.
    bool use(quint32 glyph);

    // The PDF name of the face, with a subset tag made from `index`.
    QByteArray baseName(int index) const;
    // The face's file holding only the used glyphs.
    QByteArray subset() const;
    // The widths array (`/W`) of the used glyphs, in thousandths of the text size.
    QByteArray widths() const;
    // The ToUnicode CMap: for each used glyph the text it stands for, as far as the face's
    // character map tells.
    QByteArray toUnicode() const;
    // The descriptor's metrics, in thousandths of the text size.
    int ascent() const { return scaled(ascender_); }
    int descent() const { return scaled(descender_); }
    QByteArray boundingBox() const;
    bool italic() const { return italic_; }

private:
    int scaled(int units) const { return unitsPerEm_ > 0 ? units * 1000 / unitsPerEm_ : 0; }

    QRawFont face_;
    bool embeddable_ = false;
    int unitsPerEm_ = 1000;
    int glyphCount_ = 0;
    int ascender_ = 0;
    int descender_ = 0;
    int box_[4] = {0, 0, 0, 0};
    bool italic_ = false;
    std::vector<quint16> advances_;  // the horizontal metrics' advances, the last one repeating
    std::vector<bool> used_;
};

}  // namespace tarsell::pdf

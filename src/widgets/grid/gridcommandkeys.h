// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace tarsell {

// The keys that run a browser's commands from its grid (Insert, Enter, the keypad's "+" and
// "−"...), taken only while the grid's rows themselves have the focus, so typing in its filter
// row or elsewhere runs nothing. The keys are read from the key press itself rather than
// through shortcuts: a keypad key then counts as a keypad key with real keyboards too (X11
// shortcuts drop the keypad mark, so a keypad shortcut never fires there), and a key bound
// here goes before any shortcut of the window.
class GridCommandKeys : public QObject {
    Q_OBJECT

public:
    // Watches the widget that holds the rows' focus; the object belongs to it.
    explicit GridCommandKeys(QWidget& rows);

    // `key` with the keypad modifier is the numeric keypad's key only; without it, the key of
    // either keyboard (Insert and the keypad's Ins are the same command). Other modifiers
    // must match exactly.
    void bind(QKeyCombination key, std::function<void()> command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const std::function<void()>* commandFor(QKeyCombination typed) const;

    QWidget& rows_;
    std::vector<std::pair<QKeyCombination, std::function<void()>>> bindings_;
};

}  // namespace tarsell

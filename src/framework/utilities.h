#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace tarsell {

// Shows a new dialog modally, destroys it afterwards (also when showing fails) and answers
// whether it was accepted (OK or Yes).
bool ShowModalForm(const std::function<std::unique_ptr<QDialog>()>& create);
template <typename Form>
bool ShowModalForm() {
    return ShowModalForm([] { return std::unique_ptr<QDialog>(std::make_unique<Form>()); });
}

// Modal results beyond QDialog's Accepted (OK) and Rejected, for windows closed with Yes or No.
inline constexpr int kModalYes = 6;
inline constexpr int kModalNo = 7;

// Ordinary file names of a folder given with a trailing separator (all files), or of a search
// mask such as "folder/*.lck". Hidden and system files and folders are never listed; a
// name beginning with "." counts as hidden. Names are bare, in the order found.
QStringList ListFiles(const QString& folderOrMask);

// Sub-folder names (without a dot in the name) of a folder given with a trailing separator.
QStringList ListSubfolders(const QString& folder);

// Blocks the calling thread for the given seconds, processing no events. Counts over 32 wrap
// as 16-bit milliseconds did.
void WaitSeconds(std::int16_t seconds);

// "¿Seguro que quiere borrar el registro?"; true only for Yes.
bool ConfirmDelete();

}  // namespace tarsell

namespace tarsell {

// Asks the application to end once its event loop runs; the steps still pending run first.
void RequestApplicationEnd();
// Whether an end was asked for during this run; for tests.
bool ApplicationEndRequested();
void ResetApplicationEndRequest();

}  // namespace tarsell

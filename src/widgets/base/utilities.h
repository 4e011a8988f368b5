// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QStringList>
#include <chrono>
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
//
// Masks follow the classic file-system rules: "*" any run of characters, "?" any one, "*.*"
// every name (also those without a dot), a mask ending in "." only names without a dot.
// Names and folders match without regard to case, "/" and "\" both separate, and a doubled
// separator counts as one. A folder that does not exist gives an empty list.
QStringList ListFiles(const QString& folderOrMask);

// Sub-folder names (without a dot in the name) of a folder given with a trailing separator.
// A folder given without one is taken as the same folder.
QStringList ListSubfolders(const QString& folder);

// The path as it exists on disk when it exists with other letter case ("report" for
// "REPORT"), doubled separators counted once; the path unchanged when no such entry exists.
QString ResolvePathCase(const QString& path);

// Whether the file is marked read-only: its owner may not write it (the read-only attribute on
// Windows), or this user may not. A file that does not exist is not read-only.
bool IsReadOnlyFile(const QString& path);

// Blocks the calling thread for the given seconds, processing no events. Counts over 32 wrap
// as 16-bit milliseconds did.
void WaitSeconds(std::int16_t seconds);
// How long WaitSeconds(seconds) blocks: a little over the milliseconds computed in 16 bits,
// nothing for a negative result (negative counts and counts over 32).
std::chrono::milliseconds WaitDuration(std::int16_t seconds);

// "¿Seguro que quiere borrar el registro?"; true only for Yes.
bool ConfirmDelete();

}  // namespace tarsell

namespace tarsell {

// Asks the application to end once its event loop runs; the steps still pending run first.
// The running event loops end without asking any window whether it may close (the user has
// already agreed). When the request is processed before the main loop has started, the
// main loop may run nothing more: the entry sequence checks ApplicationEndRequested() before
// entering it.
void RequestApplicationEnd();
// Whether an end was asked for during this run; for tests.
bool ApplicationEndRequested();
void ResetApplicationEndRequest();

}  // namespace tarsell

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one description of tarsell-cli's orders and options: the tool's --help, `ayuda ORDEN`,
// the manual page and the shell's completion are all written from it, so an option added here
// shows in every one of them.

#include <QString>
#include <QStringList>
#include <vector>

namespace tarsell::cli {

// What a word the user types is, for the completion of the shell.
enum class ValueKind {
    None,           // a flag: no value follows
    Text,           // free text, nothing to propose
    Folder,         // an existing folder
    Database,       // a data folder or a postgresql:// address: folders are proposed
    ReadableTable,  // a table file of a format that can be read
    WritableTable,  // a table file of a format that can be written
    Format,         // a format key of `formatos`
    Report,         // a report definition (.QR2)
    Pdf,            // a PDF file
    Order,          // the name of an order
};

struct OptionHelp {
    QString name;   // "--formato"
    QString value;  // "F" as the synopsis names it; empty for a flag
    QString help;   // one sentence, lower case, no final stop
    ValueKind kind = ValueKind::Text;
};

struct OrderHelp {
    QString name;      // "importar"
    QString synopsis;  // what follows the name, as `Uso` shows it
    QString summary;   // one sentence, lower case, no final stop
    QString details;   // further sentences for `ayuda ORDEN` and the manual; may be empty
    ValueKind argument = ValueKind::None;  // the words that are no option
    std::vector<OptionHelp> options;
};

// Every order, in the order `Uso` lists them.
const std::vector<OrderHelp>& Orders();
// The options that come before the order.
const std::vector<OptionHelp>& GlobalOptions();
// nullptr when there is no such order.
const OrderHelp* FindOrder(const QString& name);

// The tool's general help (`tarsell-cli --help`).
QString Usage();
// One order's help (`tarsell-cli ayuda ORDEN`, `tarsell-cli ORDEN --help`).
QString OrderUsage(const OrderHelp& order);
// `tarsell-cli --version`.
QString VersionText();

}  // namespace tarsell::cli

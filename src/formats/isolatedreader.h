// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <QByteArray>
#include <memory>

class QProcess;

namespace tarsell {

// What the reader process may take: memory (beyond what it holds on starting), processor time,
// and how long the program waits for its next answer before taking it for hung. The
// environment can lower them (TARSELL_LECTOR_MEMORIA in MB, TARSELL_LECTOR_CPU and
// TARSELL_LECTOR_ESPERA in seconds, which may have decimals).
struct ReaderLimits {
    int memoryMb = 1024;
    int cpuSeconds = 600;
    int silenceMs = 30000;

    static ReaderLimits fromEnvironment();
};

// The reader of such a format in this process: what the reader process runs, and the fuzz
// targets. Other formats get nullptr.
std::unique_ptr<TableReader> OpenLibraryTableReader(const QString& format, const QString& fileName);

// A table file read by the reader process tarsell-lector, row by row as the caller asks for
// them. The process runs under ReaderLimits; when it crashes, hangs or reaches a limit the call
// that waited for it throws "El fichero X está dañado o no se puede leer (...)". Errors of the
// reader itself (a bad value, a missing memo file) come through as the reader said them.
class IsolatedTableReader : public TableReader {
public:
    IsolatedTableReader(const QString& format, const QString& fileName,
                        const ReaderLimits& limits = ReaderLimits::fromEnvironment());
    ~IsolatedTableReader() override;

    QStringList tables() const override { return tables_; }
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override { return columns_; }
    bool readRow(TableRow& row) override;
    int rowNumber() const override { return rowNumber_; }
    QString rowLabel() const override { return rowLabel_; }
    int headerRowNumber() const override { return headerRow_; }
    bool canChooseHeaderRow() const override { return canChooseHeaderRow_; }
    void chooseHeaderRow(int row) override;

    // The code page and the version the file's header names (0 when the format has none).
    int codePage() const { return codePage_; }
    int version() const { return version_; }

private:
    void start(const QString& format, const QString& fileName);
    void send(const QByteArray& frame);
    void askRows();
    // Waits for the answer to a Select or Header request, dropping rows asked for before it.
    void awaitTable();
    QString errorText();
    void takeTable(const char* payload, qsizetype size);
    // The next frame: its kind, its payload in payload_ and payloadSize_.
    std::uint8_t nextFrame();
    void fill();
    void keepErrorOutput();
    [[noreturn]] void stopped();
    [[noreturn]] void unreadable(const QString& why);

    QString displayName_;
    QString library_;
    ReaderLimits limits_;
    // Stops the process (when it still runs) before it goes, also when a constructor throws.
    struct ProcessStopper {
        void operator()(QProcess* process) const;
    };
    std::unique_ptr<QProcess, ProcessStopper> process_;
    QByteArray input_;
    qsizetype at_ = 0;
    const char* payload_ = nullptr;
    qsizetype payloadSize_ = 0;
    QByteArray errorOutput_;
    int batchesAsked_ = 0;
    bool ended_ = false;
    bool asOpened_ = true;  // no row read, no header row chosen since the table was chosen

    QStringList tables_;
    QString table_;
    std::vector<TableColumn> columns_;
    QString rowLabel_ = QStringLiteral("Fila");
    int headerRow_ = 0;
    bool canChooseHeaderRow_ = false;
    int codePage_ = 0;
    int version_ = 0;
    int rowNumber_ = 0;
};

}  // namespace tarsell

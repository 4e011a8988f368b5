#pragma once

#include <QIODevice>

namespace tarsell {

// Reads another device for an XML parser that keeps a whole token in memory
// (QXmlStreamReader), and stops with an error past `limit` bytes in all, or when a run of
// `runLimit` bytes goes by without '<' or '>': a tag or a text that long would be held whole.
class BoundedDevice : public QIODevice {
public:
    enum class Stop { None, Total, Run, Source };

    BoundedDevice(QIODevice* source, qint64 limit, qint64 runLimit);

    bool isSequential() const override { return true; }
    Stop stopped() const { return stop_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* source_;
    qint64 limit_;
    qint64 runLimit_;
    qint64 total_ = 0;
    qint64 run_ = 0;
    Stop stop_ = Stop::None;
};

}  // namespace tarsell

#pragma once

// A data file that is a pipe another program feeds, as `cat data.txt >
// fifo` does, or /dev/stdin when the program's input is a pipe: its bytes
// come as they are written and can be read once, and it cannot be sought.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <thread>

namespace testsupport {

class FedPipe {
public:
    enum class Kind {
        Named,      // a FIFO in the folder under the name, fed once a reader opens it
        Anonymous,  // a pipe of this process, opened as /dev/fd/N
    };
    // The pipe, fed the pieces in turn (a short pause between two, so that
    // a reader gets each apart) and then closed.
    FedPipe(Kind kind, const QString& folder, const QList<QByteArray>& pieces,
            const QString& name = QStringLiteral("fed.fifo"));
    // Stops feeding: what the reader did not take is lost. The reader must
    // be closed first.
    ~FedPipe();
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;

    // The name a tool opens.
    const QString& path() const { return path_; }

private:
    QString path_;
    int read_end_ = -1;   // Anonymous: the pipe's end that its name opens
    int write_end_ = -1;  // Anonymous: the end the feeder writes
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

const char* name_of(FedPipe::Kind kind);

}  // namespace testsupport

#pragma once

// The log lines of a card's drawing, kept with the card. A card drawn on a
// thread of the run's pool may be drawn more than once, from a start the
// run never reaches, or as a painter's first card, and is placed once, in
// card order, by the run's thread: what its drawing logs (the PDF layer's
// refusals among them) is kept in its output, like its error lines, and
// logged by the run's thread when it places the card.
//
// While a LogRouting lives, the messages logged on a thread that has a
// LogCapture are kept by the capture; every other message goes to the
// handler that was in place before.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace vd::run {

struct CardLog {
    QtMsgType type = QtWarningMsg;
    QByteArray category, file, function;
    int line = 0;
    QString text;
};

// The message handler that keeps the lines of the threads capturing, for
// as long as one of these lives (any number at once, on any thread).
class LogRouting {
public:
    LogRouting();
    ~LogRouting();
    LogRouting(const LogRouting&) = delete;
    LogRouting& operator=(const LogRouting&) = delete;
};

// The lines logged on this thread while one lives go to `into` (a fatal
// message still ends the program at once).
class LogCapture {
public:
    explicit LogCapture(std::vector<CardLog>& into);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

private:
    std::vector<CardLog>* outer_;
};

// A note: a line below a warning (see CardNotes).
inline bool is_note(const CardLog& l) { return l.type == QtInfoMsg || l.type == QtDebugMsg; }

// Logs kept lines on this thread, as they were logged.
void log_again(const std::vector<CardLog>& logs);

// The notes (lines below a warning) that a painter's own caches make once
// per painter, such as a font family looked up and substituted: the run
// logs each once, as the one engine of a run on a single thread would, when
// it places the card whose drawing made it, whichever drawing (the card's
// own, one thrown away) and painter it came from.
class CardNotes {
public:
    // Moves the notes out of the lines of a drawing of card `card` (any
    // thread).
    void take(std::int64_t card, std::vector<CardLog>& logs);
    // Logs the notes of cards up to `card` that were not logged before (the
    // run's thread).
    void log_up_to(std::int64_t card);

private:
    std::mutex mutex_;
    std::atomic<bool> waiting_{false};
    std::vector<std::pair<std::int64_t, CardLog>> notes_;
    QSet<QString> logged_;
};

}  // namespace vd::run

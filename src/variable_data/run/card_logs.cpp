#include "variable_data/run/card_logs.h"

#include <QMessageLogContext>

#include <algorithm>
#include <cstdio>

namespace vd::run {

namespace {

std::mutex g_mutex;
int g_routings = 0;
// The handler the routing found in place, to which it hands every message
// not captured.
std::atomic<QtMessageHandler> g_next{nullptr};
thread_local std::vector<CardLog>* t_capture = nullptr;
thread_local bool t_in_route = false;

void route(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (t_capture && type != QtFatalMsg) {
        t_capture->push_back(CardLog{type, QByteArray(context.category), QByteArray(context.file),
                                     QByteArray(context.function), context.line, text});
        return;
    }
    const QtMessageHandler next = g_next.load();
    if (t_in_route || !next) {
        // A handler installed over this one and handing back to it: the
        // message is written as Qt writes it by default, not passed round.
        const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        return;
    }
    t_in_route = true;
    next(type, context, text);
    t_in_route = false;
}

}  // namespace

LogRouting::LogRouting()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_routings++ > 0) return;
    const QtMessageHandler before = qInstallMessageHandler(route);
    if (before != route) g_next.store(before);
}

LogRouting::~LogRouting()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_routings > 0) return;
    // The handler before goes back, unless another was installed over this
    // one meanwhile: that one stays, handing on to this one as it did.
    const QtMessageHandler top = qInstallMessageHandler(g_next.load());
    if (top != route) qInstallMessageHandler(top);
}

LogCapture::LogCapture(std::vector<CardLog>& into) : outer_(t_capture) { t_capture = &into; }

LogCapture::~LogCapture() { t_capture = outer_; }

void log_again(const std::vector<CardLog>& logs)
{
    for (const CardLog& l : logs) {
        const QMessageLogContext context(l.file.isEmpty() ? nullptr : l.file.constData(), l.line,
                                         l.function.isEmpty() ? nullptr : l.function.constData(),
                                         l.category.isEmpty() ? "default" : l.category.constData());
        qt_message_output(l.type, context, l.text);
    }
}

void CardNotes::take(std::int64_t card, std::vector<CardLog>& logs)
{
    if (std::none_of(logs.begin(), logs.end(), is_note)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (CardLog& l : logs)
        if (is_note(l)) notes_.emplace_back(card, std::move(l));
    std::erase_if(logs, is_note);
    waiting_.store(true);
}

void CardNotes::log_up_to(std::int64_t card)
{
    if (!waiting_.load()) return;
    std::vector<CardLog> now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [from, l] : notes_)
            if (from <= card) now.push_back(std::move(l));
        std::erase_if(notes_, [card](const auto& n) { return n.first <= card; });
        waiting_.store(!notes_.empty());
    }
    for (CardLog& l : now) {
        const QString key = QString::fromLatin1(l.category) + QLatin1Char('\n') + l.text;
        if (logged_.contains(key)) continue;
        logged_.insert(key);
        log_again({std::move(l)});
    }
}

}  // namespace vd::run

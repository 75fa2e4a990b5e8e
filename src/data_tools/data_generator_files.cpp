// The data file tools of the data generator: collating for cut and stack,
// splitting, joining side by side, appending, interleaving, and the line and
// tab conversions. Each reads its inputs a line at a time.

#include "data_tools/data_generator_engine.h"

#include "data_tools/line_reader.h"
#include "data_tools/output_file.h"
#include "platform/files/file_names.h"
#include "platform/files/old_output.h"
#include "platform/files/safe_file.h"
#include "shared/helpers.h"
#include "shared/units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cmath>
#include <memory>

namespace data_tools {

namespace {

constexpr qint64 yield_every = 8192;

void maybe_yield(const Yield& yield, qint64 n) {
    if (yield && n % yield_every == 0) yield();
}

Result failure(const QString& message) {
    Result r;
    r.message = message;
    return r;
}

// Commits the output and makes the result: the success message, or the
// message of the file that failed.
Result finish(files::SafeFile& out, const QString& success, const LineReader* failed_input = nullptr) {
    if (failed_input) {
        out.cancel();
        return failure(unable_to_read(*failed_input));
    }
    if (!out.commit()) return failure(error_message(out));
    Result r;
    r.ok = true;
    r.message = success;
    return r;
}

// The readers of several inputs, opened in order; the message of the first
// that cannot be read.
using Readers = std::vector<std::unique_ptr<LineReader>>;
QString open_all(const QStringList& inputs, Readers* readers) {
    for (const QString& path : inputs) {
        auto reader = std::make_unique<LineReader>();
        if (!reader->open(path)) return unable_to_read(*reader);
        readers->push_back(std::move(reader));
    }
    return {};
}

const LineReader* first_failed(const Readers& readers) {
    for (const auto& r : readers)
        if (r->failed()) return r.get();
    return nullptr;
}

bool output_among(const QStringList& inputs, const QString& output) {
    for (const QString& in : inputs)
        if (same_file(in, output)) return true;
    return false;
}

// The n-th lines of every input joined by sep, a record a pass, blank
// records left out; the passes end when every input is at its end.
Result join_lines(const QStringList& inputs, const QString& output, QByteArrayView sep,
                  const Yield& yield) {
    if (output_among(inputs, output)) return failure(output_among_inputs_message());
    Readers readers;
    if (const QString e = open_all(inputs, &readers); !e.isEmpty()) return failure(e);
    files::SafeFile out(output);
    if (!out.open()) return failure(error_message(out));
    QByteArray built;
    QByteArrayView line;
    qint64 written = 0, passes = 0;
    for (;;) {
        built.resize(0);
        bool gave = false;
        for (size_t i = 0; i < readers.size(); ++i) {
            if (i > 0) built.append(sep);
            if (readers[i]->next(&line)) {
                built.append(line);
                gave = true;
            }
        }
        if (!gave || out.failed()) break;
        if (!is_blank(built)) {
            if (written > 0) out.put('\n');
            out.write(built);
            ++written;
        }
        maybe_yield(yield, ++passes);
    }
    Result r = finish(out, data_file_created(output), first_failed(readers));
    r.records = written;
    return r;
}

// A split file's name: the base name, "_", the tag and ".txt"; names already
// written in this run get "_2", "_3" ... A tag that cannot be part of a file
// name (a path separator, or a name too long) gives way to the file's number.
QString split_name(const QString& base, const QString& tag, const QString& number,
                   QSet<QString>* taken) {
    constexpr qsizetype max_name_bytes = 255;
    auto fits = [](const QString& name) {
        return name.toUtf8().size() <= max_name_bytes;
    };
    const bool plain = !tag.contains(u'/') && !tag.contains(u'\\') && !tag.contains(QChar(0));
    QString stem = base + u'_' + (plain ? tag : number);
    if (!fits(stem + QStringLiteral("_999999.txt"))) stem = base + u'_' + number;
    QString name = stem + QStringLiteral(".txt");
    for (qint64 k = 2; taken->contains(name); ++k)
        name = stem + u'_' + QString::number(k) + QStringLiteral(".txt");
    taken->insert(name);
    return name;
}

}  // namespace

// ---- Collate -----------------------------------------------------------------

QString check_collate(const QString& cards_page, const QString& pages_set) {
    const qint64 c = whole_number(cards_page), p = whole_number(pages_set);
    if (c < 1) return QStringLiteral("Cards / Page should be at least 1.");
    if (p < 1) return QStringLiteral("Pages / Set should be at least 1.");
    if (double(c) * double(p) > double(max_set_records))
        return QStringLiteral("A set (Cards / Page x Pages / Set) can hold at most 1,000,000 records.");
    return {};
}

Result collate(const CollateOptions& o, const Yield& yield) {
    LineReader in;
    in.open(o.input);
    return collate(o, in, yield);
}

Result collate(const CollateOptions& o, LineReader& in, const Yield& yield) {
    if (const QString e = check_collate(o.cards_page, o.pages_set); !e.isEmpty()) return failure(e);
    if (same_file(o.input, o.output)) return failure(output_among_inputs_message());
    if (!in.is_open()) return failure(unable_to_read(in));
    files::SafeFile out(o.output);
    if (!out.open()) return failure(error_message(out));

    QByteArrayView line;
    if (o.heading) {
        // The heading line as read (empty for an empty input), then a line end.
        if (in.next(&line)) out.write(line);
        out.put('\n');
    }
    const qint64 c = whole_number(o.cards_page), p = whole_number(o.pages_set);
    QString message = data_file_created(o.output);

    // One set at a time: its records' bytes in one store, each cell an
    // offset and a length, cells in filling order (card by card, each card
    // down its pages).
    QByteArray store;
    std::vector<std::pair<qsizetype, qsizetype>> cells(size_t(c * p));
    bool first_set = true, first_cell = true;
    qint64 records = 0, yielded = 0;
    while (!in.at_end() && !out.failed()) {
        if (o.page_wise && !first_set) out.put('\n');
        first_set = false;
        store.resize(0);
        qint64 m = 0;
        while (m < c * p && in.next(&line)) {
            cells[size_t(m++)] = {store.size(), line.size()};
            store.append(line);
        }
        records += m;
        qint64 pages = p;
        if (in.at_end()) {
            // The last set: as few pages as its records need, dealt again card
            // by card over those pages.
            const qint64 n = (m + c - 1) / c;
            if (n < p) {
                message += QStringLiteral("\rWarning : Last set has only ") + QString::number(n) +
                           QStringLiteral(" pages.");
                pages = n;
            }
        }
        auto cell = [&](qint64 l, qint64 k) {
            const qint64 at = l * pages + k;  // l and k from 0
            if (at >= m) return QByteArrayView();
            return QByteArrayView(store.constData() + cells[size_t(at)].first, cells[size_t(at)].second);
        };
        for (qint64 k = 0; k < pages; ++k) {
            for (qint64 l = 0; l < c; ++l) {
                if (o.page_wise) {
                    if (l > 0) out.put('\t');
                } else {
                    if (!first_cell) out.put('\n');
                    first_cell = false;
                }
                out.write(cell(l, k));
            }
            if (o.page_wise && k + 1 < pages) out.put('\n');
        }
        if (yield && records - yielded >= yield_every) {
            yield();
            yielded = records;
        }
    }
    Result r = finish(out, message, in.failed() ? &in : nullptr);
    r.records = records;
    return r;
}

// ---- Split ---------------------------------------------------------------------

QString check_split(const QString& per_file) {
    if (whole_number(per_file) < 1) return QStringLiteral("Cards / File should be at least 1.");
    return {};
}

QString split_folder(const QString& input) {
    const QFileInfo info(input);
    return info.absoluteDir().filePath(QStringLiteral("Split Files from ") + base_name(input));
}

bool split_folder_taken(const QString& input) {
    const QFileInfo at(split_folder(input));
    return at.exists() || at.isSymLink();
}

Result split_file(const SplitOptions& o, const Yield& yield) {
    LineReader in;
    in.open(o.input);
    return split_file(o, in, yield);
}

Result split_file(const SplitOptions& o, LineReader& in, const Yield& yield) {
    if (const QString e = check_split(o.per_file); !e.isEmpty()) return failure(e);
    if (!in.is_open()) return failure(unable_to_read(in));
    QByteArray heading;
    if (o.heading) in.next(&heading);
    const QString folder = split_folder(o.input);
    // The files go into a hidden folder beside the input, which takes the
    // split's name once all of them are written; the half-made folders that
    // killed splits of this input left there go first.
    files::StagedFolder work(folder);
    const bool replacing = work.replacing();
    if (replacing) {
        if (!o.replace) {
            Result r;
            r.cancelled = true;
            return r;
        }
        // The old folder goes only once the new one has its name: what
        // would stop its deletion stops the split now, before anything is
        // written; and only what the operator was asked about is replaced.
        files::DeletionBlock block = work.deletion_block();
        if (!block && !work.agreed_to(o.agreed)) block = {folder, ESTALE};
        if (block) {
            Result r = failure(QStringLiteral("Unable to delete ") + QDir::toNativeSeparators(folder));
            r.notes << Module1::unable_to_delete(block.path);
            return r;
        }
    }
    if (!work.make()) return failure(unable_to_create(folder));
    const qint64 q = whole_number(o.per_file);
    const QString base = base_name(o.input);
    const QDir dir(work.path());
    QSet<QString> taken;
    qint64 count = 0, records = 0;
    // The files are synced together, and put in place in the hidden
    // folder, at the end (how many there will be is known only then).
    files::SafeFileBatch batch;
    QByteArrayView line;
    while (in.next(&line)) {
        ++count;
        const QString number =
            count < 1000 ? QStringLiteral("%1").arg(count, 3, 10, QChar(u'0')) : QString::number(count);
        QString tag = number;
        if (o.include_start) {
            const qsizetype tab = line.indexOf('\t');
            tag = QString::fromUtf8(tab < 0 ? line : line.first(tab));
        }
        files::SafeFile out(dir.filePath(split_name(base, tag, number, &taken)), &batch);
        if (!out.open()) return failure(error_message(out));
        if (!heading.isEmpty()) {
            out.write(heading);
            out.put('\n');
        }
        out.write(line);
        ++records;
        for (qint64 n = 1; n < q && in.next(&line); ++n) {
            out.put('\n');
            out.write(line);
            maybe_yield(yield, ++records);
        }
        if (in.failed()) return failure(unable_to_read(in));
        if (!out.commit()) return failure(error_message(out));
    }
    if (in.failed()) return failure(unable_to_read(in));
    if (!batch.finish()) return failure(unable_to_write(batch.failed_target()));
    // Every file is on the disk: the folder takes the name, and an old one
    // is deleted only once it has. What came to a free name meanwhile is
    // no one's to replace.
    const files::FolderReplacement placed = work.put_in_place(o.remove_old);
    if (!placed.placed) return failure(unable_to_write(folder));
    Result r;
    if (!placed.left.isEmpty()) r.notes << QStringLiteral("Unable to delete ") + QDir::toNativeSeparators(placed.left);
    r.ok = true;
    r.files = count;
    r.records = records;
    r.message = files::FileName(o.input) + QStringLiteral(" split into ") + QString::number(count) +
                QStringLiteral(" files.");
    return r;
}

// ---- Combining -------------------------------------------------------------------

Result row_wise(const QStringList& inputs, const QString& output, const QString& csv,
                const Yield& yield) {
    const QString trimmed = csv.trimmed();
    const QByteArray sep = trimmed.isEmpty() ? QByteArray("\t") : trimmed.toUtf8();
    return join_lines(inputs, output, sep, yield);
}

Result interleave(const QStringList& inputs, const QString& output, const Yield& yield) {
    return join_lines(inputs, output, "\r", yield);
}

Result append_files(const QStringList& inputs, const QString& output, const Yield& yield) {
    if (output_among(inputs, output)) return failure(output_among_inputs_message());
    // Every input must open before anything is written; each is then read
    // in its turn, a block at a time.
    Readers readers;
    if (const QString e = open_all(inputs, &readers); !e.isEmpty()) return failure(e);
    files::SafeFile out(output);
    if (!out.open()) return failure(error_message(out));
    for (size_t i = 0; i < readers.size(); ++i) {
        if (i > 0) out.put('\n');
        qint64 blocks = 0;
        const auto after_block = [&] {
            if (yield && ++blocks % 64 == 0) yield();
        };
        if (!copy_text(*readers[i], out, after_block)) {
            out.cancel();
            return failure(unable_to_read(*readers[i]));
        }
        readers[i]->close();
    }
    Result r = finish(out, data_file_created(output));
    r.files = inputs.size();
    return r;
}

// ---- Conversions -------------------------------------------------------------------

QString tab_output(const QString& input) {
    return QFileInfo(input).absoluteDir().filePath(base_name(input) + QStringLiteral("_tab.txt"));
}

QString line_output(const QString& input) {
    return QFileInfo(input).absoluteDir().filePath(base_name(input) + QStringLiteral("_line.txt"));
}

namespace {

// Opens the input and the output beside it for a conversion.
QString open_conversion(const QString& input, const QString& output, LineReader* in,
                        files::SafeFile* out) {
    if (same_file(input, output)) return output_among_inputs_message();
    if (!in->open(input)) return unable_to_read(*in);
    if (!out->open()) return error_message(*out);
    return {};
}

// The end of a conversion: the output put in place, the counts kept.
Result conversion_result(files::SafeFile& out, const LineReader& in, const QString& message, qint64 rows,
                         qint64 columns) {
    Result r = finish(out, message, in.failed() ? &in : nullptr);
    r.rows = rows;
    r.columns = columns;
    return r;
}

QString created_with(const QString& output, qint64 rows, qint64 columns) {
    return files::FileName(output) + QStringLiteral(" : Created with ") + QString::number(rows) +
           QStringLiteral(" rows and ") + QString::number(columns) + QStringLiteral(" columns.");
}

}  // namespace

Result line_to_tab(const QString& input, const QString& num_line, const Yield& yield) {
    const QString output = tab_output(input);
    LineReader in;
    files::SafeFile out(output);
    if (const QString e = open_conversion(input, output, &in, &out); !e.isEmpty()) return failure(e);
    const qint64 v = whole_number(num_line);
    qint64 rows = 0, columns = 0, lines = 0;
    QByteArrayView line;
    while (!in.at_end() && !out.failed()) {
        // One row, written as it is gathered.
        if (rows > 0) out.put('\n');
        qint64 values = 0;
        while (in.next(&line)) {
            maybe_yield(yield, ++lines);
            if (v == 0 && is_blank(line)) break;  // a blank line ends the row
            if (values > 0) out.put('\t');
            out.write(line);
            ++values;
            if (v > 0 && values == v) break;
        }
        ++rows;
        columns = std::max(columns, values);
    }
    return conversion_result(out, in, created_with(output, rows, columns), rows, columns);
}

Result tab_to_line(const QString& input, bool blanks, bool line_separator, const Yield& yield) {
    const QString output = line_output(input);
    LineReader in;
    files::SafeFile out(output);
    if (const QString e = open_conversion(input, output, &in, &out); !e.isEmpty()) return failure(e);
    qint64 sets = 0, most = 1;
    QByteArrayView line;
    while (in.next(&line) && !out.failed()) {
        if (sets > 0) {
            out.put('\n');
            if (line_separator) out.put('\n');
        }
        qint64 written = 0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype tab = line.indexOf('\t', from);
            const QByteArrayView value = line.sliced(from, (tab < 0 ? line.size() : tab) - from);
            if (blanks || !is_blank(value)) {
                if (written > 0) out.put('\n');
                out.write(value);
                ++written;
            }
            if (tab < 0) break;
            from = tab + 1;
        }
        ++sets;
        most = std::max(most, written);
        maybe_yield(yield, sets);
    }
    return conversion_result(out, in,
                             files::FileName(output) + QStringLiteral(" : Created with ") +
                                 QString::number(sets) + QStringLiteral(" sets of data.\rMaximum lines : ") +
                                 QString::number(most),
                             sets, most);
}

Result number_to_tab(const QString& input, const Yield& yield) {
    const QString output = tab_output(input);
    LineReader in;
    files::SafeFile out(output);
    if (const QString e = open_conversion(input, output, &in, &out); !e.isEmpty()) return failure(e);
    qint64 rows = 0, columns = 0;
    QByteArrayView line;
    while (in.next(&line) && !out.failed()) {
        if (rows > 0) out.put('\n');
        out.write(line);
        qint64 n = 1;
        // Every character (a UTF-8 sequence) after a TAB.
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            if ((c & 0xC0) != 0x80) {
                out.put('\t');
                ++n;
            }
            out.put(char(c));
        }
        ++rows;
        columns = std::max(columns, n);
        maybe_yield(yield, rows);
    }
    return conversion_result(out, in, created_with(output, rows, columns), rows, columns);
}

}  // namespace data_tools

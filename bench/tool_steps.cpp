// One step of a PDF tool on a given input, in a process of its own, so
// that /usr/bin/time gives the step's time and peak memory:
//
//   tool_steps STEP input.pdf [output-folder]
//
// STEP: open, templates, place, combine, even, reverse, split, split-p, colour,
// blanks, info. The input is copied into the folder first (the tools write
// beside their input).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include "pdf_tools/blank_engine.h"
#include "pdf_tools/combine_engine.h"
#include "pdf_tools/page_engine.h"
#include "pdf_tools/pdf_info_engine.h"
#include "platform/pdf/pdf_engine.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tool_steps STEP input.pdf [folder]\n");
        return 2;
    }
    const QString step = args[1];
    QTemporaryDir tmp;
    const QString folder = args.size() > 3 ? args[3] : tmp.path();
    const QString input = QDir(folder).filePath(QFileInfo(args[2]).fileName());
    QFile::remove(input);
    if (!QFile::copy(args[2], input)) return 2;
    QFile(input).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QStringList in{input};
    pdf::PdfEngine e;
    QElapsedTimer t;
    t.start();
    bool ok = false;
    QStringList messages;
    namespace pg = pdf_tools::pages;
    if (step == "open") {
        ok = e.OpenImportFile(input) >= 0;
        std::printf("pages %lld\n", static_cast<long long>(e.GetInPageCount()));
    } else if (step == "templates" || step == "place") {
        // Every page placed as a template; with "templates" the first is
        // also imported whole.
        ok = e.CreateNewPDF(QDir(folder).filePath("templates.pdf")) && e.OpenImportFile(input) >= 0;
        const int64_t n = e.GetInPageCount();
        for (int64_t p = 1; p <= n; ++p) {
            const int64_t h = e.ImportPage(p);
            e.Append();
            if (h >= 0) e.PlaceTemplateEx(h, 0, 0, 0, 0);
        }
        if (step == "templates") e.ImportPDFPage(1);
        ok = e.CloseFile() && ok;
    } else {
        pdf_tools::JobOutcome out;
        if (step == "combine") out = pdf_tools::combine::concatenate(e, {input, input}, {}, {});
        else if (step == "even") out = pg::select_pages(e, input, "e", {}, in, {});
        else if (step == "reverse") out = pg::select_pages(e, input, "r", {}, in, {});
        else if (step == "split") out = pg::split_pages(e, input, "1", in, {});
        else if (step == "split-p") out = pg::split_pages(e, input, "P", in, {});
        else if (step == "colour") out = pg::separate(e, input, false, in, {});
        else if (step == "blanks") {
            pdf_tools::blanks::BlankSettings s;
            s.lblanks = "1";
            out = pdf_tools::blanks::add_blank_pages(e, input, s, in, {});
        } else if (step == "info") {
            out.ok = pdf_tools::info::analyze(e, input, out).has_value();
        } else {
            std::fprintf(stderr, "unknown step\n");
            return 2;
        }
        ok = out.ok;
        messages = out.messages;
    }
    std::printf("%s %s %.2f s %s\n", qPrintable(step), ok ? "ok" : "refused", t.nsecsElapsed() / 1e9,
                qPrintable(messages.join(" / ")));
    return 0;
}

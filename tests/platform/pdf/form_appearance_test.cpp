// What a widget is likened to others by: the text qpdf's unparse gives an
// entry, written without qpdf's temporaries.

#include <gtest/gtest.h>

#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdf/form_appearance.h"

namespace {

// Each entry is parsed by qpdf, appended by append_unparsed and compared with qpdf's own unparse()
// of the same object. The reference is qpdf's spelling and not the input text, so an input may be
// spelled in a way qpdf would not write.
TEST(Unparsed, EveryKindOfEntryReadsAsQpdfWritesIt) {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle ref = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font >>"));
    const char* texts[] = {
        "0", "-17", "9223372036854775807", "-9223372036854775808", "1.50", "-.25", "true", "false", "null",
        "/Widget", "/A#20B", "/A#23B", "/x#28y#29", "/a#2Fb", "/#25", "/#7B#7D", "/#3C#3E", "/A#00B", "/#7E", "/#E9t#C3#A9", "/", "(a string)",
        "<FEFF0041>", "[1 /N (x) [2] << /K 3 >>]", "<< >>", "<< /N 12 0 R >>", "<< /N 12 0 R /D << /On 3 0 R /Off 4 0 R >> >>",
        "<< /Z 1 /A null /M (x) /B#20C 2 /#2F 3 >>", "<< /R 90 /BG [1 0.5 0] /CA (4) /IF << /SW /A /S /P >> >>",
        "<< /a << /b << /c << /d [1 2 << /e /f >>] >> >> >> >>",
    };
    for (const char* text : texts) {
        // Parsing needs the document as context because some texts hold references such as 12 0 R,
        // which belong to a document.
        QPDFObjectHandle v = QPDFObjectHandle::parse(&q, text);
        // Starting from "x " shows that the text is appended and what the string already held is
        // kept.
        std::string out = "x ";
        pdf::append_unparsed(out, v);
        EXPECT_EQ(out, "x " + v.unparse()) << text;
    }
    QPDFObjectHandle holder = QPDFObjectHandle::parse("<< >>");
    holder.replaceKey("/F", ref);
    holder.replaceKey("/G", QPDFObjectHandle::parse("<< /In [1 2] >>"));
    holder.getKey("/G").replaceKey("/Ref", ref);
    for (QPDFObjectHandle v : {ref, holder}) {
        std::string out;
        pdf::append_unparsed(out, v);
        EXPECT_EQ(out, v.unparse());
    }
    // Deeper than is followed: as qpdf writes it all the same.
    std::string deep = "1";
    // Each turn puts /L after the nested /K, so the writer has to come back out of all 60 levels
    // and finish each one.
    for (int i = 0; i < 60; ++i) deep = "<< /K " + deep + " /L /M >>";
    QPDFObjectHandle v = QPDFObjectHandle::parse(deep);
    std::string out;
    pdf::append_unparsed(out, v);
    EXPECT_EQ(out, v.unparse());
}

}  // namespace

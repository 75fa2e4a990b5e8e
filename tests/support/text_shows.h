#pragma once

// The text of a content stream as a reader executing it has it: where each
// run of glyphs starts, turned and scaled how, in what font, mode, colours
// and line width, whatever operators the writer chose to reach that state
// (q Q cm, BT Tm Td TD T* TL, Tf Tr, w, the colour operators, Tj TJ ' ").

#include <QString>

#include <vector>

namespace testsupport {

// A transform in PDF row-vector order.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
// x applied first, then y.
Matrix operator*(const Matrix& x, const Matrix& y);

struct TextShow {
    Matrix at;                  // text space (font size left out) to page space where the run starts
    QString font;               // the Tf name in force, and its size
    double size = 0;
    int mode = 0;               // Tr
    double line_width = 1;
    std::vector<double> fill, stroke;  // operands of the colour operator in force; empty: none
    int glyphs = 0;             // two-byte codes the run shows
};

// The runs of a content stream, in order. A run starts at a show that
// follows a text move (Tm, Td, TD, T*, ' or "); a show that follows another
// without a move adds its glyphs to that run.
std::vector<TextShow> text_shows(const QString& content);

}  // namespace testsupport

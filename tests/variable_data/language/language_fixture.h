/*
 * Evaluates field-language text against one run context that the tests can inspect and change
 * between calls. The expect_ helpers work through tables of input and expected output and name the
 * failing input in the trace. set_data gives the context its records and keeps the first one in
 * record, which fill passes along with its text.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <random>

#include "variable_data/language/field_language.h"
#include "variable_data/run/run_context.h"

namespace langtest {

struct TextCase {
    const char* in;
    const char* out;
};

// A run context with a seeded random source and the language bound to it.
class LanguageTest : public ::testing::Test {
protected:
    LanguageTest() { ctx.randomizer = &rng; }

    QString call(const char* text) { return lang.call_function(QString::fromUtf8(text)); }
    QString fill(const char* text) { return lang.get_text(QString::fromUtf8(text), record); }
    bool filter(const char* text) { return lang.get_filter(QString::fromUtf8(text)); }

    void expect_calls(std::initializer_list<TextCase> cases)
    {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.in);
            EXPECT_EQ(call(c.in), QString::fromUtf8(c.out));
        }
    }

    void expect_fills(std::initializer_list<TextCase> cases)
    {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.in);
            EXPECT_EQ(fill(c.in), QString::fromUtf8(c.out));
        }
    }

    void set_data(const QStringList& head, const QStringList& records)
    {
        ctx.head = head;
        ctx.filedata = records;
        record = records.isEmpty() ? QString() : records.first();
        ctx.var_data = record;
    }

    std::mt19937_64 rng{20261218};
    // Stays ahead of lang, because members are built in declaration order and lang is constructed
    // from this object.
    vd::RunContext ctx;
    vd::language::FieldLanguage lang{ctx};
    QString record;
};

}  // namespace langtest

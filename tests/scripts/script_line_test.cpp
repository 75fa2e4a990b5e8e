// The rules every tool script line follows: how items are split, how values
// come back (placeholders, check boxes, popup rows), which items are
// skipped, the order of applying, what is written, and the values a
// recorded run refuses.

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextStream>
#include <QWidget>
#include <gtest/gtest.h>

#include "scripts/script_line.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "support/qstring_print.h"

namespace {

// A window of three controls with a key each, noting the order in which
// their change handlers run.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        Module1::script_key.clear();
        Module1::script_var.clear();
        Module1::run_mode.clear();
        text = new QLineEdit(QStringLiteral("start"), &window);
        box = new QCheckBox(&window);
        popup = new QComboBox(&window);
        popup->addItems({QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")});
        QObject::connect(text, &QLineEdit::textChanged, [this](const QString& t) { changes << "text=" + t; });
        QObject::connect(box, &QCheckBox::toggled, [this](bool on) { changes << (on ? "box=1" : "box=0"); });
        QObject::connect(popup, &QComboBox::currentIndexChanged,
                         [this](int row) { changes << "popup=" + QString::number(row); });
        keys = {scripts::text_key(QStringLiteral("text"), QStringLiteral("Text"), text),
                scripts::check_key(QStringLiteral("box"), QStringLiteral("Box"), box),
                scripts::row_key(QStringLiteral("popup"), QStringLiteral("Popup"), popup)};
    }
    void TearDown() override {
        Module1::script_key.clear();
        Module1::script_var.clear();
        Module1::run_mode.clear();
        Module1::script_file.reset();
        Module1::script_file_out.reset();
    }
    struct State {
        QString text;
        bool box;
        int row;
        bool operator==(const State&) const = default;
    };
    State state() const { return {text->text(), box->isChecked(), popup->currentIndex()}; }

    QWidget window;
    QLineEdit* text = nullptr;
    QCheckBox* box = nullptr;
    QComboBox* popup = nullptr;
    scripts::KeyTable keys;
    QStringList changes;
};

}  // namespace

TEST(ScriptItems, SplitAtEveryBarIntoKeyAndValue) {
    struct Case {
        const char* line;
        QList<QPair<QString, QString>> items;
    };
    const Case cases[] = {
        {"a~1|b~2", {{"a", "1"}, {"b", "2"}}},
        // A final "|" gives a last, empty item.
        {"a~1|b~2|", {{"a", "1"}, {"b", "2"}, {"", ""}}},
        // The value ends at a second "~".
        {"back~1~0", {{"back", "1"}}},
        // Without "~" the whole item is the key and the value is empty.
        {"layout", {{"layout", ""}}},
        {"pg_after~", {{"pg_after", ""}}},
        {"", {{"", ""}}},
        {"a~x y ", {{"a", "x y "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QList<scripts::Item> items = scripts::split_items(QString::fromLatin1(c.line));
        ASSERT_EQ(items.size(), c.items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].key, c.items[i].first);
            EXPECT_EQ(items[i].value, c.items[i].second);
        }
    }
}

TEST(ScriptItems, PlaceholdersComeFromTheScriptVariables) {
    Module1::script_key = {QStringLiteral("Client"), QStringLiteral("no")};
    Module1::script_var = {QStringLiteral("ACME"), QStringLiteral("42")};
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"Job {no} for {client}", "Job 42 for ACME"},  // names found ignoring letter case
        {"{CLIENT}", "ACME"},
        {"a{x}b", "ab"},         // a name not in the table: braces and name removed
        {"a{b", "ab"},           // a "{" without "}" is dropped
        {"a}b", "a}b"},          // a lone "}" stays
        {"{{no}}", "}"},         // placeholders do not nest: the name is "{no"
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Module1::decode_desc(QString::fromLatin1(c.text)), QString::fromLatin1(c.result));
    }
    Module1::script_key.clear();
    Module1::script_var.clear();
    // With the table empty, as the program leaves it, every placeholder goes.
    EXPECT_EQ(Module1::decode_desc(QStringLiteral("Job {no} for {client}")), QStringLiteral("Job  for "));
}

TEST(ScriptItems, PopupRowsReadAsWholeNumbers) {
    const QPair<const char*, int> cases[] = {{"2", 2}, {"1.9", 1}, {"-1", -1}, {"-2.9", -2}, {"", 0},
                                             {"x", 0}, {" 3", 3}, {"7abc", 7}, {"99999999999", INT_MAX}};
    for (const auto& [value, row] : cases) EXPECT_EQ(scripts::popup_index(QString::fromLatin1(value)), row) << value;
}

TEST_F(Controls, ATableOfLinesSetsTheControls) {
    struct Case {
        const char* line;
        State after;
    };
    // The controls start at "start", off and row 0.
    const Case cases[] = {
        {"text~abc|box~1|popup~2|", {"abc", true, 2}},
        {"text~abc|box~1|popup~2", {"abc", true, 2}},          // no final "|": the same
        {"TEXT~abc|BoX~1|POPUP~2", {"abc", true, 2}},          // keys in capitals match
        {"box~1~0", {"start", true, 0}},                        // the value stops at the second "~"
        {"text~a{x}b", {"ab", false, 0}},                       // placeholders go through decode_desc
        {"text~a{b", {"ab", false, 0}},
        {"text~a}b", {"a}b", false, 0}},
        {"text~", {"", false, 0}},
        {"text|box", {"", false, 0}},                           // a key without "~": the empty value
        {"box~yes|box~01", {"start", true, 0}},                 // "01" reads as the number 1
        {"box~1|box~0", {"start", false, 0}},                   // an item twice: the later remains
        {"popup~1.9", {"start", false, 1}},
        {"popup~-1", {"start", false, -1}},                     // -1: no row
        {"popup~3", {"start", false, 0}},                       // past the last row: nothing changes
        {"popup~-2", {"start", false, 0}},
        {"popup~two", {"start", false, 0}},                     // not a number: row 0
        {"unknown~1|~5||box", {"start", false, 0}},             // unknown and empty items skipped
        {"", {"start", false, 0}},                              // an empty line sets nothing
        {"text|ignored~x|box~1", {"", true, 0}},                // a value cut at "|" becomes an item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        text->setText(QStringLiteral("start"));
        box->setChecked(false);
        popup->setCurrentIndex(0);
        scripts::apply_line(QString::fromLatin1(c.line), keys);
        EXPECT_EQ(state(), c.after);
    }
}

// A replayed line can carry a text longer than a line field holds by
// default; the field gets all of it.
TEST_F(Controls, ALongTextOfALineReachesItsFieldWhole) {
    const QString value = QString(40000, QLatin1Char('7')) + QStringLiteral(",8");
    scripts::apply_line("text~" + value + "|box~1", keys);
    EXPECT_EQ(text->text().size(), value.size());
    EXPECT_TRUE(text->text() == value);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(Controls, HandlersRunItemByItemInTheOrderOfTheLineOrOfTheTable) {
    scripts::apply_line(QStringLiteral("popup~1|box~1|text~x"), keys);
    EXPECT_EQ(changes, (QStringList{"popup=1", "box=1", "text=x"}));
    changes.clear();
    // A value the control holds already changes nothing, so no handler runs.
    scripts::apply_line(QStringLiteral("popup~1|box~1|text~x"), keys);
    EXPECT_TRUE(changes.isEmpty());

    box->setChecked(false);
    changes.clear();
    scripts::ApplyOptions o;
    o.table_order = true;
    int after = 0;
    o.after_each = [&] { ++after; };
    scripts::apply_line(QStringLiteral("popup~2|box~1|text~y|text~z"), keys, o);
    EXPECT_EQ(changes, (QStringList{"text=y", "text=z", "box=1", "popup=2"}));
    EXPECT_EQ(after, 4);
}

TEST_F(Controls, KeysMoveBeforeAndAfterOthers) {
    auto order = [this] {
        QStringList k;
        for (const scripts::Key& key : keys) k << key.key;
        return k;
    };
    // A window's line picked from a pool of items: in the order named,
    // names the pool lacks giving no item.
    const scripts::KeyTable picked = scripts::in_order(keys, {"POPUP", "none", "text"});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].key, "popup");
    EXPECT_EQ(picked[1].key, "text");

    scripts::move_after(keys, QStringLiteral("text"), QStringLiteral("popup"));
    EXPECT_EQ(order(), (QStringList{"box", "popup", "text"}));
    scripts::move_before(keys, QStringLiteral("popup"), QStringLiteral("box"));
    EXPECT_EQ(order(), (QStringList{"popup", "box", "text"}));
    scripts::move_before(keys, QStringLiteral("none"), QStringLiteral("box"));
    scripts::move_after(keys, QStringLiteral("box"), QStringLiteral("none"));
    EXPECT_EQ(order(), (QStringList{"popup", "box", "text"}));
}

TEST_F(Controls, AStepIsTheWindowNameAndTheLine) {
    text->setText(QStringLiteral("a b"));
    box->setChecked(true);
    popup->setCurrentIndex(-1);
    EXPECT_EQ(scripts::line_of(keys, scripts::LastBar::Yes), QStringLiteral("text~a b|box~1|popup~-1|"));
    EXPECT_EQ(scripts::line_of(keys, scripts::LastBar::No), QStringLiteral("text~a b|box~1|popup~-1"));

    // No recording stream: nothing is written, nothing fails.
    scripts::write_step(QStringLiteral("tool"), keys, scripts::LastBar::No);

    QByteArray bytes;
    Module1::script_file_out = std::make_shared<QTextStream>(&bytes, QIODevice::WriteOnly);
    scripts::write_step(QStringLiteral("tool"), keys, scripts::LastBar::No);
    scripts::write_step(QStringLiteral("tool"), keys, scripts::LastBar::Yes);
    EXPECT_EQ(bytes, QByteArray("tool\ntext~a b|box~1|popup~-1\ntool\ntext~a b|box~1|popup~-1|\n"));
}

TEST_F(Controls, TheReplayStreamGivesOneLineAtATimeAndThenEmptyLines) {
    EXPECT_EQ(scripts::read_line(), QString());  // no stream: an empty line
    Module1::script_file = std::make_shared<QTextStream>(QByteArray("tool\r\ntext~x|box~1\n"));
    EXPECT_EQ(scripts::read_line(), QStringLiteral("tool"));
    EXPECT_EQ(scripts::read_line(), QStringLiteral("text~x|box~1"));
    EXPECT_EQ(scripts::read_line(), QString());
    EXPECT_EQ(scripts::read_line(), QString());
}

TEST_F(Controls, ARecordedRunRefusesWhatALineCannotCarry) {
    dialogs::ScriptedDialogs dialogs;
    const QPair<QString, bool> values[] = {
        {"plain text, {braces} and ^@", true}, {"a|b", false}, {"a~b", false}, {"a\nb", false},
        {"a\rb", false}, {QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"), false}, {"", true},
    };
    for (const auto& [value, fine] : values) {
        SCOPED_TRACE(value.toStdString());
        text->setText(value);
        EXPECT_EQ(scripts::refusal(keys).isEmpty(), fine);
        // Outside the recording mode nothing is refused.
        Module1::run_mode.clear();
        EXPECT_TRUE(scripts::may_record(keys));
        Module1::run_mode = QStringLiteral("N");
        EXPECT_EQ(scripts::may_record(keys), fine);
        Module1::run_mode.clear();
    }
    text->setText(QStringLiteral("x|rows~9"));
    EXPECT_EQ(scripts::refusal(keys),
              QStringLiteral("Text holds \"|\", \"~\" or a line break, which a tool script cannot record. "
                             "Please change it and start again."));
    EXPECT_EQ(dialogs.messages().size(), 5);
    EXPECT_TRUE(scripts::unrecordable(QStringLiteral("a@b"), QStringLiteral("@^")));
    EXPECT_FALSE(scripts::unrecordable(QStringLiteral("a@b")));
}

TEST(ScriptModes, TheModesIgnoreLetterCase) {
    for (const char* m : {"r", "R"}) {
        Module1::run_mode = QString::fromLatin1(m);
        EXPECT_TRUE(scripts::replaying());
        EXPECT_FALSE(scripts::recording());
    }
    for (const char* m : {"n", "N"}) {
        Module1::run_mode = QString::fromLatin1(m);
        EXPECT_TRUE(scripts::recording());
        EXPECT_FALSE(scripts::replaying());
    }
    Module1::run_mode.clear();
    EXPECT_FALSE(scripts::recording());
    EXPECT_FALSE(scripts::replaying());
}

// The layout option interlocks, as tables: a start state, one change (or a
// few), and the check, enabling, visibility and text states after it, the
// nested runs of the handlers included.

#include <QLabel>
#include <QSignalBlocker>

#include "ups_fixture.h"

namespace upstest {
namespace {

// A check box as "on"/"off", then "dis" when disabled and "hid" when hidden:
// "on", "off dis", "on hid".
QString box(const QCheckBox* c)
{
    QString s = c->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (!c->isEnabled()) s += QStringLiteral(" dis");
    if (c->isHidden()) s += QStringLiteral(" hid");
    return s;
}

// A field as its text in brackets, then "dis" when disabled: "[] dis".
QString field(const QLineEdit* f)
{
    return u'[' + f->text() + u']' + (f->isEnabled() ? QString() : QStringLiteral(" dis"));
}

// Every state the interlocks touch, by control name.
QMap<QString, QString> state(ups& w)
{
    QMap<QString, QString> s;
    for (QCheckBox* c : {w.mixed(), w.turn(), w.tumble(), w.head(), w.auto_rotate(), w.duplex(), w.flip_back(),
                         w.fill_blanks(), w.sheet_centre(), w.centre_page(), w.equal_margins(), w.inner(), w.auto_(),
                         w.fit_page(), w.percent()})
        s[c->objectName()] = box(c);
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{w.xg(), w.yg(), w.left_margin(), w.bottom_margin(),
                                                          w.sh_wd(), w.sh_ht(), w.prt_wd(), w.prt_ht(), w.rows(),
                                                          w.columns()})
        s[f->objectName()] = field(f);
    s["auto_rotate caption"] = w.auto_rotate()->text();
    s["unit_label 6"] = w.unit_label(6)->text();
    return s;
}

struct Interlock {
    const char* name;
    std::function<void(ups&)> start;   // from the state at open
    std::function<void(ups&)> change;  // the change checked
    std::vector<std::pair<QString, QString>> expected;  // states after it
    QStringList messages = {};
};

void PrintTo(const Interlock& c, std::ostream* os) { *os << c.name; }

class Interlocks : public UpsTest, public ::testing::WithParamInterface<Interlock> {};

TEST_P(Interlocks, LeaveTheOptionsConsistent)
{
    const Interlock& c = GetParam();
    Module1::pref_unit = "in";
    ups& w = open();
    if (c.start) c.start(w);
    dialogs.clear();
    const QMap<QString, QString> before = state(w);
    c.change(w);
    const QMap<QString, QString> after = state(w);
    QMap<QString, QString> expected = before;
    for (const auto& [k, v] : c.expected) {
        ASSERT_TRUE(expected.contains(k)) << k.toStdString();
        expected[k] = v;
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(dialogs.messages(), c.messages);
}

void check(QCheckBox* b, bool on) { b->setChecked(on); }

const Interlock kCases[] = {
    // mixed
    {"MixedFromOpen", nullptr, [](ups& w) { check(w.mixed(), true); },
     {{"mixed", "on"}, {"turn", "off dis"}, {"tumble", "off dis"}, {"head", "off dis"}, {"auto_rotate", "off dis"},
      {"duplex", "on"}}},
    {"MixedOffAgain", [](ups& w) { check(w.mixed(), true); }, [](ups& w) { check(w.mixed(), false); },
     {{"mixed", "off"}, {"turn", "off"}, {"tumble", "off"}, {"head", "off"}, {"auto_rotate", "on"}}},
    {"MixedOffWithHeadOn",
     [](ups& w) {
         check(w.mixed(), true);
         const QSignalBlocker quiet(w.head());  // as a tool script line may leave it
         w.head()->setChecked(true);
     },
     [](ups& w) { check(w.mixed(), false); }, {{"mixed", "off"}, {"head", "on"}}},
    // turn
    {"TurnClickedFromOpen", nullptr, [](ups& w) { w.turn()->click(); }, {{"turn", "off"}}},
    {"TurnClickedTwice", [](ups& w) { w.turn()->click(); }, [](ups& w) { w.turn()->click(); },
     {{"turn", "on"}, {"head", "on"}, {"mixed", "off dis"}, {"duplex", "on dis"}, {"sheet_centre", "on"},
      {"fill_blanks", "off"}}},
    {"TumbleWhileTurn", nullptr, [](ups& w) { check(w.tumble(), true); },
     {{"turn", "off"}, {"tumble", "on"}, {"head", "off dis"}, {"mixed", "off dis"}, {"fill_blanks", "on hid"},
      {"sheet_centre", "on"}, {"duplex", "on dis"}}},
    {"TumbleOffWithTurnOff", [](ups& w) { check(w.tumble(), true); }, [](ups& w) { check(w.tumble(), false); },
     {{"tumble", "off"}, {"head", "off"}, {"mixed", "off"}, {"fill_blanks", "off hid"}, {"sheet_centre", "off hid"},
      {"duplex", "on"}}},
    {"TurnBackFromTumble", [](ups& w) { check(w.tumble(), true); }, [](ups& w) { check(w.turn(), true); },
     {{"turn", "on"}, {"tumble", "off"}, {"head", "on"}, {"fill_blanks", "off"}}},
    {"HeadWhileTurn", nullptr, [](ups& w) { check(w.head(), true); }, {{"head", "on"}, {"mixed", "off dis"}}},
    {"HeadOffAgain",
     [](ups& w) {
         check(w.turn(), false);
         check(w.head(), true);
     },
     [](ups& w) { check(w.head(), false); }, {{"head", "off"}, {"mixed", "off"}}},
    {"TurnChecksDuplexWhichEnablesFlipBack",
     [](ups& w) {
         check(w.turn(), false);
         check(w.duplex(), false);
     },
     [](ups& w) { check(w.turn(), true); },
     {{"turn", "on"}, {"duplex", "on dis"}, {"flip_back", "off"}, {"head", "on"}, {"mixed", "off dis"},
      {"sheet_centre", "on"}, {"fill_blanks", "off"}}},
    {"TurnUnchecksCentring", [](ups& w) {
         check(w.turn(), false);
         w.xg()->setText("5");
         check(w.centre_page(), true);
     },
     [](ups& w) { check(w.turn(), true); },
     {{"turn", "on"}, {"centre_page", "off"}, {"inner", "off"}, {"xg", "[]"}, {"yg", "[]"}, {"left_margin", "[]"},
      {"bottom_margin", "[]"}, {"head", "on"}, {"mixed", "off dis"}, {"duplex", "on dis"}, {"sheet_centre", "on"},
      {"fill_blanks", "off"}}},
    // centring
    {"CentreWhileEqualMargins",
     [](ups& w) {
         w.left_margin()->setText("10");
         check(w.equal_margins(), true);
         w.left_margin()->setEnabled(true);
         w.left_margin()->setText("10");
     },
     [](ups& w) { check(w.centre_page(), true); },
     {{"centre_page", "on"}, {"equal_margins", "off"}, {"inner", "on"}, {"sheet_centre", "on"}, {"xg", "[] dis"},
      {"yg", "[] dis"}, {"left_margin", "[] dis"}, {"bottom_margin", "[] dis"}}},
    {"EqualMarginsWhileCentre", [](ups& w) { check(w.centre_page(), true); },
     [](ups& w) { check(w.equal_margins(), true); },
     {{"equal_margins", "on"}, {"centre_page", "off"}, {"inner", "on"}, {"sheet_centre", "off hid"}}},
    {"CentreOffKeepsTheMargins",
     [](ups& w) {
         check(w.centre_page(), true);
         w.left_margin()->setText("7");
         w.xg()->setText("4");
     },
     [](ups& w) { check(w.centre_page(), false); },
     {{"centre_page", "off"}, {"inner", "off"}, {"sheet_centre", "off hid"}, {"xg", "[]"}, {"yg", "[]"},
      {"left_margin", "[7]"}, {"bottom_margin", "[]"}}},
    {"EqualMarginsOff", [](ups& w) { check(w.equal_margins(), true); },
     [](ups& w) { check(w.equal_margins(), false); },
     {{"equal_margins", "off"}, {"inner", "off"}, {"xg", "[]"}, {"yg", "[]"}, {"left_margin", "[]"},
      {"bottom_margin", "[]"}}},
    // rows and columns
    {"RowsTyped", nullptr, [](ups& w) { w.rows()->setText("2"); },
     {{"rows", "[2]"}, {"auto_rotate", "off"}, {"auto_rotate caption", "Rotate"}, {"auto", "off dis hid"}}},
    {"ThenColumns", [](ups& w) { w.rows()->setText("2"); }, [](ups& w) { w.columns()->setText("3"); },
     {{"columns", "[3]"}, {"auto", "off hid"}}},
    {"ThenRowsEmptied",
     [](ups& w) {
         w.rows()->setText("2");
         w.columns()->setText("3");
     },
     [](ups& w) { w.rows()->setText(""); }, {{"rows", "[]"}, {"auto", "off dis hid"}}},
    {"BothEmptied",
     [](ups& w) {
         w.rows()->setText("2");
         w.columns()->setText("3");
     },
     [](ups& w) {
         w.rows()->setText("");
         w.columns()->setText("");
     },
     {{"rows", "[]"}, {"columns", "[]"}, {"auto_rotate", "on"}, {"auto_rotate caption", "Auto Rotate"},
      {"auto", "off dis hid"}}},
    {"BothEmptiedWhileMixed",
     [](ups& w) {
         check(w.mixed(), true);
         w.rows()->setText("2");
     },
     [](ups& w) { w.rows()->setText(""); },
     {{"rows", "[]"}, {"auto_rotate", "on dis"}, {"auto_rotate caption", "Auto Rotate"}}},
    {"LettersCountAsText", nullptr,
     [](ups& w) {
         w.rows()->setText("ab");
         w.columns()->setText("-1");
     },
     {{"rows", "[ab]"}, {"columns", "[-1]"}, {"auto_rotate", "off"}, {"auto_rotate caption", "Rotate"},
      {"auto", "off hid"}}},
    {"AutoWithAZeroCountIsRefused",
     [](ups& w) {
         w.rows()->setText("0");
         w.columns()->setText("3");
     },
     [](ups& w) { check(w.auto_(), true); }, {{"auto", "off hid"}}, {"Rows and Columns should be more than 0"}},
    {"AutoWithCounts",
     [](ups& w) {
         w.rows()->setText("2");
         w.columns()->setText("3");
         w.fit_page()->setChecked(true);
     },
     [](ups& w) { check(w.auto_(), true); },
     {{"auto", "on hid"}, {"fit_page", "off hid"}, {"sh_wd", "[Auto] dis"}, {"sh_ht", "[Auto] dis"},
      {"prt_wd", "[Auto] dis"}, {"prt_ht", "[Auto] dis"}}},
    {"AutoOffLeavesAuto",
     [](ups& w) {
         w.rows()->setText("2");
         w.columns()->setText("3");
         check(w.auto_(), true);
     },
     [](ups& w) { check(w.auto_(), false); },
     {{"auto", "off hid"}, {"sh_wd", "[Auto]"}, {"sh_ht", "[Auto]"}, {"prt_wd", "[Auto]"}, {"prt_ht", "[Auto]"}}},
    {"SwitchUnderAutoChangesNothingVisible",
     [](ups& w) {
         w.rows()->setText("2");
         w.columns()->setText("3");
         check(w.auto_(), true);
     },
     [](ups& w) { w.BevelButton1()->click(); }, {}},
    {"FitPageUnchecksAuto",
     [](ups& w) {
         w.rows()->setText("2");
         w.columns()->setText("3");
         check(w.auto_(), true);
     },
     [](ups& w) { check(w.fit_page(), true); },
     {{"fit_page", "on hid"}, {"auto", "off hid"}, {"sh_wd", "[Auto]"}, {"sh_ht", "[Auto]"}, {"prt_wd", "[Auto]"},
      {"prt_ht", "[Auto]"}}},
    {"BothCountsPositiveUncheckFitPage", [](ups& w) { w.fit_page()->setChecked(true); },
     [](ups& w) {
         w.columns()->setText("3");
         w.rows()->setText("2");
     },
     {{"rows", "[2]"}, {"columns", "[3]"}, {"fit_page", "off hid"}, {"auto_rotate", "off"},
      {"auto_rotate caption", "Rotate"}, {"auto", "off hid"}}},
    {"RowsAloneKeepFitPage", [](ups& w) { w.fit_page()->setChecked(true); }, [](ups& w) { w.rows()->setText("2"); },
     {{"rows", "[2]"}, {"auto_rotate", "off"}, {"auto_rotate caption", "Rotate"}, {"auto", "off dis hid"}}},
    {"ColumnsNeverTouchFitPage",
     [](ups& w) {
         w.rows()->setText("2");
         w.fit_page()->setChecked(true);
     },
     [](ups& w) { w.columns()->setText("3"); }, {{"columns", "[3]"}, {"auto", "off hid"}}},
    // Switch
    {"Switch", nullptr, [](ups& w) { w.BevelButton1()->click(); },
     {{"sh_wd", "[18.70]"}, {"sh_ht", "[12.60]"}, {"prt_wd", "[17.72]"}, {"prt_ht", "[12.20]"}}},
    {"SwitchTwiceRestores", nullptr,
     [](ups& w) {
         w.BevelButton1()->click();
         w.BevelButton1()->click();
     },
     {}},
    // duplex and percent
    {"DuplexOff", [](ups& w) { check(w.turn(), false); w.flip_back()->setChecked(true); },
     [](ups& w) { check(w.duplex(), false); }, {{"duplex", "off"}, {"flip_back", "off dis"}}},
    {"DuplexOn",
     [](ups& w) {
         check(w.turn(), false);
         check(w.duplex(), false);
     },
     [](ups& w) { check(w.duplex(), true); }, {{"duplex", "on"}, {"flip_back", "off"}}},
    {"Percent", nullptr, [](ups& w) { check(w.percent(), true); }, {{"percent", "on"}, {"unit_label 6", "%"}}},
    {"PercentOff", [](ups& w) { check(w.percent(), true); }, [](ups& w) { check(w.percent(), false); },
     {{"percent", "off"}, {"unit_label 6", "in"}}},
};

INSTANTIATE_TEST_SUITE_P(Table, Interlocks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Interlock>& i) { return std::string(i.param.name); });

TEST_F(UpsTest, TheOpenStateIsNotTheStateCheckingTurnGives)
{
    ups& w = open();
    const QMap<QString, QString> s = state(w);
    EXPECT_EQ(s["turn"], "on");
    EXPECT_EQ(s["duplex"], "on");
    EXPECT_EQ(s["mixed"], "off");
    EXPECT_EQ(s["head"], "off");
    EXPECT_EQ(s["sheet_centre"], "off hid");
    EXPECT_EQ(s["fill_blanks"], "off hid");
    EXPECT_EQ(s["auto"], "off hid");  // "Custom": usable
    EXPECT_EQ(s["auto_rotate caption"], "Auto Rotate");
}

TEST_F(UpsTest, SwitchGivesTheFocusToTheSheetWidthWithItsTextSelected)
{
    ups& w = open();
    w.show();
    w.activateWindow();
    w.rows()->setFocus();
    w.BevelButton1()->click();
    EXPECT_EQ(w.focusWidget(), w.sh_wd());
    EXPECT_EQ(w.sh_wd()->selectedText(), "475.00");
}

}  // namespace
}  // namespace upstest

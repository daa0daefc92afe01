/*
 * Checks the field input rules twice: first as pure verdicts from checkInput on the rule found by
 * field name, then on real QLineEdits bound with bindInputRule. On a bound field each change runs
 * the rule, and a refusal shows a message through RecordingPrompter and puts back the field's
 * set-back text. A verdict either accepts, replaces the text, or sets back with a message. The
 * same rule table drives both halves, so a change to a field's limit, message or set-back text
 * shows up in both.
 */
#include "ui/widgets/InputRules.h"

#include "RecordingPrompter.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A 400-digit number, larger than the largest double (about 1.8e308), so any parse to double
// overflows.
const QString kNine400(400, u'9');

// ---- the rules of the fields, as pure checks ---------------------------------------------------

struct CheckCase
{
    const char* field;
    QString text;
    // The expected verdict: its action, the message shown, and the text put back or put in.
    InputVerdict verdict;
};

// gtest uses this to name a failing case; the text is cut to 20 characters so the 400-character
// inputs stay readable.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.field << " \"" << c.text.left(20).toStdString() << "\"";
}

// A default InputVerdict is the accepting one, with no message and no text.
InputVerdict accept()
{
    return {};
}

// SetBack carries the message to show and the text to put back into the field.
InputVerdict refuse(const QString& message, const QString& setBack)
{
    return {InputAction::SetBack, message, setBack};
}

// Replace has no message; the field's text simply becomes text.
InputVerdict replace(const QString& text)
{
    return {InputAction::Replace, QString(), text};
}

class FieldRule : public testing::TestWithParam<CheckCase>
{
};

TEST_P(FieldRule, Verdict)
{
    const InputRule* rule = findInputRule(QString::fromLatin1(GetParam().field));
    ASSERT_NE(rule, nullptr);
    // checkInput needs no widget, so every case here depends only on the rule and the text.
    const InputVerdict verdict = checkInput(*rule, GetParam().text);
    EXPECT_EQ(int(verdict.action), int(GetParam().verdict.action));
    EXPECT_EQ(verdict.message, GetParam().verdict.message);
    EXPECT_EQ(verdict.text, GetParam().verdict.text);
}

const QString kAddressTooLarge = u"地址码不能大于255"_qs;
const QString kPosition = u"Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490"_qs;
const QString kDigitsOnly = u"输入应为数字"_qs;

INSTANTIATE_TEST_SUITE_P(
    Address, FieldRule,
    testing::Values(CheckCase{"Text1", "", accept()}, CheckCase{"Text1", "0", accept()},
                    CheckCase{"Text1", "255", accept()}, CheckCase{"Text1", " 12 ", accept()},
                    CheckCase{"Text1", "-3", accept()},    // no lower bound
                    CheckCase{"Text1", "254.5", accept()}, // half goes to the even 254
                    CheckCase{"Text1", "255.4", accept()},
                    CheckCase{"Text1", "255.5", refuse(kAddressTooLarge, "0")}, // half goes to the even 256
                    CheckCase{"Text1", "256", refuse(kAddressTooLarge, "0")},
                    CheckCase{"Text1", kNine400, refuse(kAddressTooLarge, "0")},
                    CheckCase{"Text1", "-" + kNine400, refuse(kAddressTooLarge, "0")},
                    CheckCase{"Text1", "a", refuse(u"地址码必须为0-255的十进制数"_qs, "0")},
                    CheckCase{"Text1", "-", refuse(u"地址码必须为0-255的十进制数"_qs, "0")},
                    CheckCase{"Text1", " ", refuse(u"地址码必须为0-255的十进制数"_qs, "0")},
                    CheckCase{"Text1", "1e2", refuse(u"地址码必须为0-255的十进制数"_qs, "0")},
                    CheckCase{"Text1", "0x10", refuse(u"地址码必须为0-255的十进制数"_qs, "0")},
                    CheckCase{"Text8(0)", "255", accept()}, // although the message says 0-254
                    CheckCase{"Text8(0)", "256", refuse(kAddressTooLarge, "0")},
                    CheckCase{"Text8(0)", "x", refuse(u"地址码必须为0-254的十进制数"_qs, "0")}));

// Text12 also rounds half to even: 560.5 becomes 560 and passes, while 560.6 becomes 561 and is
// refused with set-back "32". Text22 and Text9 compare with 1024 and 620 and set back "0" and
// "80".
INSTANTIATE_TEST_SUITE_P(
    StaticPanel, FieldRule,
    testing::Values(CheckCase{"Text12", "560", accept()}, CheckCase{"Text12", "560.4", accept()},
                    CheckCase{"Text12", "560.5", accept()},
                    CheckCase{"Text12", "560.6", refuse(u"字符原形最大点阵不能超过560*560"_qs, "32")},
                    CheckCase{"Text12", "561", refuse(u"字符原形最大点阵不能超过560*560"_qs, "32")},
                    CheckCase{"Text12", "4a", refuse(kDigitsOnly, "32")},
                    CheckCase{"Text22", "1024", accept()},
                    CheckCase{"Text22", "1025", refuse(u"数值不能大于1024"_qs, "0")},
                    CheckCase{"Text22", "z", refuse(u"数值必须为0-1024的十进制数"_qs, "0")},
                    CheckCase{"Text9", "620", accept()},
                    CheckCase{"Text9", "621",
                              refuse(u"Pal制式取值范围最大值为620，Ntsc制式取值范围最大值为525"_qs, "80")},
                    CheckCase{"Text9", "q", refuse(kDigitsOnly, "80")}));

// Text23 compares the exact value with ±500 and sets back an empty text, which it also accepts, as
// it does a lone sign.
INSTANTIATE_TEST_SUITE_P(
    GreyAdjustment, FieldRule,
    testing::Values(CheckCase{"Text23", "", accept()}, CheckCase{"Text23", "-", accept()},
                    CheckCase{"Text23", "+", accept()}, CheckCase{"Text23", "5", accept()},
                    CheckCase{"Text23", "500", accept()}, CheckCase{"Text23", "-500", accept()},
                    CheckCase{"Text23", "500.0", accept()}, CheckCase{"Text23", "-7.25", accept()},
                    // the exact value counts: no rounding back into the range
                    CheckCase{"Text23", "500.01", refuse(u"数值应在-500～500之间"_qs, "")},
                    CheckCase{"Text23", "-500.4", refuse(u"数值应在-500～500之间"_qs, "")},
                    CheckCase{"Text23", "-501", refuse(u"数值应在-500～500之间"_qs, "")},
                    CheckCase{"Text23", kNine400, refuse(u"数值应在-500～500之间"_qs, "")},
                    // not a number but a sign or digit followed by a number: let through while typing
                    CheckCase{"Text23", "--5", accept()}, CheckCase{"Text23", "+-5", accept()},
                    CheckCase{"Text23", "5-", refuse(u"输入应为-500～500之间的十进制数字"_qs, "")},
                    CheckCase{"Text23", "-.", refuse(u"输入应为-500～500之间的十进制数字"_qs, "")},
                    CheckCase{"Text23", "-a", refuse(u"输入应为-500～500之间的十进制数字"_qs, "")},
                    CheckCase{"Text23", " -", refuse(u"输入应为-500～500之间的十进制数字"_qs, "")},
                    CheckCase{"Text23", "1e3", refuse(u"输入应为-500～500之间的十进制数字"_qs, "")},
                    CheckCase{"Text23", "a", refuse(u"输入应为-500～500之间的十进制数字"_qs, "")}));

// Text19 rounds half to even and then compares the square with 133120: 364 gives 132496 and
// passes, 364.6 becomes 365, whose square 133225 is refused, and -365 squares to the same 133225.
// Text17 passes 60000.5 as 60000, and Text16 and Text21 share the 590 limit and the set-back "70".
INSTANTIATE_TEST_SUITE_P(
    ScrollAndSend, FieldRule,
    testing::Values(CheckCase{"Text16", "590", accept()}, CheckCase{"Text16", "591", refuse(kPosition, "70")},
                    CheckCase{"Text16", "x", refuse(kDigitsOnly, "70")},
                    CheckCase{"Text17", "60000", accept()}, CheckCase{"Text17", "60000.5", accept()},
                    CheckCase{"Text17", "60001", refuse(u"循环间隔时间不能大于60000秒(16.6小时)"_qs, "0")},
                    CheckCase{"Text17", "60001.5", refuse(u"循环间隔时间不能大于60000秒(16.6小时)"_qs, "0")},
                    CheckCase{"Text17", "x", refuse(u"循环间隔时间必须为0-60000的十进制数"_qs, "0")},
                    CheckCase{"Text18", "60000", accept()},
                    CheckCase{"Text18", "60001", refuse(u"定时时间不能大于60000秒(16.6小时)"_qs, "0")},
                    CheckCase{"Text18", "x", refuse(u"定时时间必须为十进制数"_qs, "0")},
                    CheckCase{"Text19", "364", accept()}, CheckCase{"Text19", "364.5", accept()},
                    CheckCase{"Text19", "-364", accept()},
                    CheckCase{"Text19", "365",
                              refuse(u"字符原形最大点阵不能超过360*360，最大像素不能超过133120"_qs, "32")},
                    CheckCase{"Text19", "364.6",
                              refuse(u"字符原形最大点阵不能超过360*360，最大像素不能超过133120"_qs, "32")},
                    CheckCase{"Text19", "-365", // the square is compared, so the sign does not help
                              refuse(u"字符原形最大点阵不能超过360*360，最大像素不能超过133120"_qs, "32")},
                    CheckCase{"Text19", "x", refuse(kDigitsOnly, "32")}, CheckCase{"Text21", "590", accept()},
                    CheckCase{"Text21", "591", refuse(kPosition, "70")},
                    CheckCase{"Text21", "x", refuse(kDigitsOnly, "70")}));

// Text4 takes any number. Plain spaces are dropped by a Replace verdict, but a tab inside the text
// or an empty text is refused and set back to "10".
INSTANTIATE_TEST_SUITE_P(
    CaptionSeconds, FieldRule,
    testing::Values(CheckCase{"Text4", "10", accept()}, CheckCase{"Text4", "-3.5", accept()},
                    CheckCase{"Text4", kNine400, accept()}, // any number
                    CheckCase{"Text4", "", refuse(u"必须为十进制数字"_qs, "10")},
                    CheckCase{"Text4", "a", refuse(u"必须为十进制数字"_qs, "10")},
                    CheckCase{"Text4", "1\t2", refuse(u"必须为十进制数字"_qs, "10")},
                    CheckCase{"Text4", "1 2", replace("12")}, CheckCase{"Text4", " 1 ", replace("1")},
                    CheckCase{"Text4", " ", replace("")}, CheckCase{"Text4", "a b", replace("ab")}));

// Which texts are numbers, seen through the caption seconds field, which takes any number.
const QString kNotDecimal = u"必须为十进制数字"_qs;

// Whitespace around a number is allowed, but a bare sign or point is not. Exponents, hex forms,
// thousands separators, inf, nan and non-ASCII digits or spaces do not count as numbers.
INSTANTIATE_TEST_SUITE_P(
    NumberForms, FieldRule,
    testing::Values(CheckCase{"Text4", "0", accept()}, CheckCase{"Text4", "+7", accept()},
                    CheckCase{"Text4", "5.", accept()}, CheckCase{"Text4", ".5", accept()},
                    CheckCase{"Text4", "-.25", accept()}, CheckCase{"Text4", "007", accept()},
                    CheckCase{"Text4", "\t12\r\n", accept()},
                    CheckCase{"Text4", "0." + QString(400, u'0') + "1",
                              accept()}, // below the smallest double
                    CheckCase{"Text4", "-", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "+", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", ".", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "-.", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "1.2.3", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "--5", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "+-5", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "5-", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "1e3", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "1E3", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "0x10", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "&H10", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "1,000", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "inf", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", "nan", refuse(kNotDecimal, "10")},
                    CheckCase{"Text4", u"１２"_qs, refuse(kNotDecimal, "10")},      // full-width digits
                    CheckCase{"Text4", u"\u30001"_qs, refuse(kNotDecimal, "10")})); // ideographic space

TEST(InputRuleTable, EveryFieldOnceAndEverySetBackTextAccepted)
{
    const QStringList expected{"Text1",  "Text8(0)", "Text12", "Text22", "Text9",  "Text23",
                               "Text16", "Text17",   "Text18", "Text19", "Text21", "Text4"};
    QStringList fields;
    // Collects the field names in table order, which must match the expected list exactly.
    for (const InputRule& rule : inputRules()) {
        fields.append(rule.field.toString());
        // The set-back is itself a change; if its own rule refused it the field would bounce.
        EXPECT_EQ(checkInput(rule, rule.setBack.toString()), accept()) << qPrintable(rule.field.toString());
    }
    EXPECT_EQ(fields, expected);
    // Text8(1) has no rule of its own; it is bound to Text8(0)'s rule in
    // AddressPanelChecksText8ZeroOnEitherField.
    EXPECT_EQ(findInputRule(u"Text8(1)"), nullptr);
    EXPECT_EQ(findInputRule(u"Text2"), nullptr);
}

// ---- the rules on real fields, keystroke by keystroke -------------------------------------------

class BoundFields : public testing::Test
{
protected:
    // The QLineEdit is parented to m_window, which deletes it with the fixture; its object name
    // carries the field name, which is the only name bindInputRule is given.
    QLineEdit* field(const QString& name, const QString& text)
    {
        auto* f = new QLineEdit(text, &m_window);
        f->setObjectName(name);
        return f;
    }
    QLineEdit* bound(const QString& name, const QString& text)
    {
        QLineEdit* f = field(name, text);
        bindInputRule(f, m_prompter);
        return f;
    }
    // Inserts one character at a time, so the rule runs after every keystroke as it would during
    // typing.
    static void type(QLineEdit* f, const QString& keys)
    {
        for (QChar c : keys)
            f->insert(QString(c));
    }

    QWidget m_window;
    // Records each message request instead of showing a box, so tests read texts() and messages.
    RecordingPrompter m_prompter;
};

TEST_F(BoundFields, MessagesAreCriticalWithOkAndTitledError)
{
    // Typing x after the 0 makes 0x, which is refused, and the field returns to its set-back 0.
    QLineEdit* text18 = bound("Text18", "0");
    type(text18, "x");
    ASSERT_EQ(m_prompter.messages.size(), 1);
    const MessageRequest& box = m_prompter.messages.front();
    EXPECT_EQ(box.text, u"定时时间必须为十进制数"_qs);
    EXPECT_EQ(box.title, u"错误"_qs);
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_EQ(text18->text(), "0");
}

TEST_F(BoundFields, Text17RefusesOnlyTheFifthKey)
{
    QLineEdit* text17 = bound("Text17", "");
    type(text17, "6000");
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    EXPECT_EQ(text17->text(), "6000");
    // The fifth key makes 60001, above the 60000 limit, so the field is set back to 0.
    type(text17, "1");
    EXPECT_EQ(m_prompter.texts(), QStringList{u"循环间隔时间不能大于60000秒(16.6小时)"_qs});
    EXPECT_EQ(text17->text(), "0");
}

TEST_F(BoundFields, Text19TakesItsSquareUpTo133120)
{
    QLineEdit* text19 = bound("Text19", "");
    type(text19, "364");
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    text19->clear();
    // 365 squares to 133225, above 133120, whereas 364 above squared to 132496.
    type(text19, "365");
    EXPECT_EQ(m_prompter.texts(), QStringList{u"字符原形最大点阵不能超过360*360，最大像素不能超过133120"_qs});
    EXPECT_EQ(text19->text(), "32");
}

TEST_F(BoundFields, LetterInText12SetsOnlyText12Back)
{
    QLineEdit* text1 = bound("Text1", "0");
    QLineEdit* text12 = bound("Text12", "48");
    // 48 plus k gives 48k; only Text12 is checked and set back, and Text1 is left as it was.
    type(text12, "k");
    EXPECT_EQ(m_prompter.texts(), QStringList{kDigitsOnly});
    EXPECT_EQ(text12->text(), "32");
    EXPECT_EQ(text1->text(), "0");
}

TEST_F(BoundFields, Text12RoundsHalvesToEvenBeforeComparing)
{
    QLineEdit* text12 = bound("Text12", "");
    type(text12, "560.4");
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    // Backspace leaves 560., which is still accepted; the 6 then makes 560.6, which rounds to 561
    // and is refused.
    text12->backspace();
    type(text12, "6");
    EXPECT_EQ(m_prompter.texts(), QStringList{u"字符原形最大点阵不能超过560*560"_qs});
    EXPECT_EQ(text12->text(), "32");
}

TEST_F(BoundFields, AddressPanelChecksText8ZeroOnEitherField)
{
    QLineEdit* address = field("Text8(0)", "0");
    QLineEdit* description = field("Text8(1)", "");
    bindInputRule(address, m_prompter);
    // This overload binds the description field to the address field's rule, so a change in the
    // description checks the address.
    bindInputRule(description, address, m_prompter);

    type(address, "q");
    EXPECT_EQ(m_prompter.texts(), QStringList{u"地址码必须为0-254的十进制数"_qs});
    EXPECT_EQ(address->text(), "0");

    // A description typed beside a good address brings nothing.
    type(description, u"大厅"_qs);
    EXPECT_EQ(m_prompter.messages.size(), 1);
    EXPECT_EQ(description->text(), u"大厅"_qs);

    // An address that got in without its own check is caught when the description changes.
    {
        // Blocking the address field's signals puts 300 in without its rule running.
        const QSignalBlocker quiet(address);
        address->setText("300");
    }
    // The description change checks 300, which is above 255, and sets the address back to 0 while
    // the description keeps its text.
    type(description, "1");
    EXPECT_EQ(m_prompter.texts(), (QStringList{u"地址码必须为0-254的十进制数"_qs, kAddressTooLarge}));
    EXPECT_EQ(address->text(), "0");
    EXPECT_EQ(description->text(), u"大厅1"_qs);
}

TEST_F(BoundFields, Text23LoneSignExactRangeAndTrailingSign)
{
    QLineEdit* text23 = bound("Text23", "");
    type(text23, "-");
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    EXPECT_EQ(text23->text(), "-");

    // Typing 501 after the sign builds -5, -50 and then -501, which is out of range, so the field
    // goes back to empty.
    type(text23, "501");
    EXPECT_EQ(m_prompter.texts(), QStringList{u"数值应在-500～500之间"_qs});
    EXPECT_EQ(text23->text(), "");

    // From empty, 5 passes and 5- is refused as not a number.
    type(text23, "5-");
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{u"数值应在-500～500之间"_qs, u"输入应为-500～500之间的十进制数字"_qs}));
    EXPECT_EQ(text23->text(), "");
}

TEST_F(BoundFields, Text4DropsSpacesAndNeverStaysEmpty)
{
    QLineEdit* text4 = bound("Text4", "10");
    // Clearing to an empty text is itself a change, so the rule refuses it and puts back 10.
    text4->clear();
    EXPECT_EQ(m_prompter.texts(), QStringList{u"必须为十进制数字"_qs});
    EXPECT_EQ(text4->text(), "10");

    text4->selectAll();
    // With 10 selected, 1 replaces it; the space makes "1 ", which is replaced by "1", and 2 then
    // gives 12.
    type(text4, "1 2");
    EXPECT_EQ(m_prompter.messages.size(), 1);
    EXPECT_EQ(text4->text(), "12");

    // A space alone leaves nothing, which is no number: one message, not two.
    text4->selectAll();
    type(text4, " ");
    EXPECT_EQ(m_prompter.texts(), (QStringList{u"必须为十进制数字"_qs, u"必须为十进制数字"_qs}));
    EXPECT_EQ(text4->text(), "10");
}

TEST_F(BoundFields, ProgramSettingTheTextRunsTheRule)
{
    QLineEdit* text1 = bound("Text1", "0");
    // setText runs the rule just as typing does: 300 is refused and set back, and 200 is kept.
    text1->setText("300");
    EXPECT_EQ(m_prompter.texts(), QStringList{kAddressTooLarge});
    EXPECT_EQ(text1->text(), "0");
    text1->setText("200");
    EXPECT_EQ(m_prompter.messages.size(), 1);
    EXPECT_EQ(text1->text(), "200");
}

TEST_F(BoundFields, SetBackTheRuleRefusesStopsAtTheFieldsOwnText)
{
    // A faulty row whose set-back text its own rule refuses: the second set-back is to the text the
    // field already holds, which is no change, so the rule runs twice and ends.
    const InputRule faulty{u"Broken", InputRuleKind::Limit, 10, u"too large", u"not a number", u"x"};
    QLineEdit* broken = field("Broken", "");
    // This overload takes the rule directly, so a row that is not in the table can be bound.
    bindInputRule(broken, broken, faulty, m_prompter);
    type(broken, "y");
    EXPECT_EQ(m_prompter.texts(), (QStringList{"not a number", "not a number"}));
    EXPECT_EQ(broken->text(), "x");
}

} // namespace

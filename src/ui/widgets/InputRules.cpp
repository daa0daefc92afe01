#include "ui/widgets/InputRules.h"

#include "common/Prompter.h"
#include "common/TextFile.h"
#include "send/SendLimits.h"

#include <QLineEdit>

#include <array>
#include <cmath>

namespace {

using K = InputRuleKind;

// The limits do not always match their messages: the address panel takes 255 although its
// message says 0-254 (adding 255 to the address book is refused there), the character cell takes
// up to 364 (364 x 364 <= 133120) although the message speaks of 360*360, and the vertical
// positions take the PAL maximum whatever the video standard.
constexpr std::array<InputRule, 12> kRules{{
    {u"Text1", K::Limit, 255, u"地址码不能大于255", u"地址码必须为0-255的十进制数", u"0"},
    {u"Text8(0)", K::Limit, 255, u"地址码不能大于255", u"地址码必须为0-254的十进制数", u"0"},
    {u"Text12", K::Limit, 560, u"字符原形最大点阵不能超过560*560", u"输入应为数字", u"32"},
    {u"Text22", K::Limit, 1024, u"数值不能大于1024", u"数值必须为0-1024的十进制数", u"0"},
    {u"Text9", K::Limit, 620, u"Pal制式取值范围最大值为620，Ntsc制式取值范围最大值为525", u"输入应为数字",
     u"80"},
    {u"Text23", K::ExactRange, 500, u"数值应在-500～500之间", u"输入应为-500～500之间的十进制数字", u""},
    {u"Text16", K::Limit, kMaxVerticalPosition, u"Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490",
     u"输入应为数字", u"70"},
    {u"Text17", K::Limit, kMaxSeconds, u"循环间隔时间不能大于60000秒(16.6小时)",
     u"循环间隔时间必须为0-60000的十进制数", u"0"},
    {u"Text18", K::Limit, kMaxSeconds, u"定时时间不能大于60000秒(16.6小时)", u"定时时间必须为十进制数", u"0"},
    {u"Text19", K::SquaredLimit, 133120, u"字符原形最大点阵不能超过360*360，最大像素不能超过133120",
     u"输入应为数字", u"32"},
    {u"Text21", K::Limit, kMaxVerticalPosition, u"Pal制式时，垂直位置的取值范围最大值为590，Ntsc制式时，取值范围最大值为490",
     u"输入应为数字", u"70"},
    {u"Text4", K::SpaceFree, 0, u"", u"必须为十进制数字", u"10"},
}};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

InputVerdict setBack(QStringView message, QStringView setBackText)
{
    return {InputAction::SetBack, message.toString(), setBackText.toString()};
}

InputVerdict checkLimit(const InputRule& rule, const QString& text)
{
    if (text.isEmpty())
        return {};
    const std::optional<double> value = TextFile::parseDecimal(text);
    if (!value)
        return setBack(rule.notNumber, rule.setBack);
    // A number the conversion cannot hold is too large whatever its sign: no sender could use it.
    if (std::isinf(*value))
        return setBack(rule.tooLarge, rule.setBack);
    const double whole = std::nearbyint(*value); // default rounding mode: halves to the even neighbour
    const double compared = rule.kind == K::SquaredLimit ? whole * whole : whole;
    if (compared > rule.limit)
        return setBack(rule.tooLarge, rule.setBack);
    return {};
}

InputVerdict checkExactRange(const InputRule& rule, const QString& text)
{
    if (text.isEmpty())
        return {};
    if (const std::optional<double> value = TextFile::parseDecimal(text)) {
        if (*value < -rule.limit || *value > rule.limit)
            return setBack(rule.tooLarge, rule.setBack);
        return {};
    }
    // The operator types the sign before the digits, so a lone sign, or a sign or digit followed by
    // a number, is let through until the text is complete.
    const QChar first = text.front();
    const bool startsWell = isAsciiDigit(first) || first == u'-' || first == u'+';
    if (startsWell && (text.size() == 1 || TextFile::parseDecimal(text.mid(1))))
        return {};
    return setBack(rule.notNumber, rule.setBack);
}

InputVerdict checkSpaceFree(const InputRule& rule, const QString& text)
{
    if (text.contains(u' ')) {
        QString stripped = text;
        return {InputAction::Replace, QString(), stripped.remove(u' ')};
    }
    if (!TextFile::parseDecimal(text)) // the empty text included: this field always holds a number
        return setBack(rule.notNumber, rule.setBack);
    return {};
}

void runInputRule(const InputRule& rule, QLineEdit* checked, Prompter& prompter)
{
    const InputVerdict verdict = checkInput(rule, checked->text());
    switch (verdict.action) {
    case InputAction::Accept:
        return;
    case InputAction::SetBack:
        prompter.critical(verdict.message, QStringLiteral("错误"));
        checked->setText(verdict.text); // runs the rule again, inside this call, on the set-back text
        return;
    case InputAction::Replace:
        checked->setText(verdict.text);
        return;
    }
}

} // namespace

std::span<const InputRule> inputRules()
{
    return kRules;
}

const InputRule* findInputRule(QStringView field)
{
    for (const InputRule& rule : kRules) {
        if (rule.field == field)
            return &rule;
    }
    return nullptr;
}

InputVerdict checkInput(const InputRule& rule, const QString& text)
{
    switch (rule.kind) {
    case K::Limit:
    case K::SquaredLimit:
        return checkLimit(rule, text);
    case K::ExactRange:
        return checkExactRange(rule, text);
    case K::SpaceFree:
        return checkSpaceFree(rule, text);
    }
    return {};
}

void bindInputRule(QLineEdit* field, Prompter& prompter)
{
    bindInputRule(field, field, prompter);
}

void bindInputRule(QLineEdit* watched, QLineEdit* checked, Prompter& prompter)
{
    const InputRule* rule = findInputRule(checked->objectName());
    Q_ASSERT_X(rule, "bindInputRule", "a field without an entry rule");
    if (!rule) {
        qWarning("No entry rule for the field %s", qPrintable(checked->objectName()));
        return;
    }
    bindInputRule(watched, checked, *rule, prompter);
}

void bindInputRule(QLineEdit* watched, QLineEdit* checked, const InputRule& rule, Prompter& prompter)
{
    // The checked field is the context: the connection ends with whichever of the two goes first.
    QObject::connect(watched, &QLineEdit::textChanged, checked,
                     [rule, checked, &prompter] { runInputRule(rule, checked, prompter); });
}

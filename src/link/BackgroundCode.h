#pragma once

#include <QString>

#include <array>

// The background effects of the caption bars and static pictures, 0..16. The pick lists show the
// list text; the caption report names the effect as the devices' own tools always did, with a
// leading blank and two names of its own (codes 14 and 15).
struct BackgroundName
{
    const char16_t* listText;
    const char16_t* reportName;
};

inline constexpr std::array<BackgroundName, 17> kBackgroundNames{{
    {u"⒈蓝透明背景A", u" ⒈蓝透明背景A"},
    {u"⒉蓝透明背景B", u" ⒉蓝透明背景B"},
    {u"⒊蓝透明背景C", u" ⒊蓝透明背景C"},
    {u"⒋蓝透明背景D", u" ⒋蓝透明背景D"},
    {u"⒌绿透明背景A", u" ⒌绿透明背景A"},
    {u"⒍绿透明背景B", u" ⒍绿透明背景B"},
    {u"⒎绿透明背景C", u" ⒎绿透明背景C"},
    {u"⒏绿透明背景D", u" ⒏绿透明背景D"},
    {u"⒐灰透明背景A", u" ⒐灰透明背景A"},
    {u"⒑灰透明背景B", u" ⒑灰透明背景B"},
    {u"⒒灰透明背景C", u" ⒒灰透明背景C"},
    {u"⒓灰透明背景D", u" ⒓灰透明背景D"},
    {u"⒔蓝背景覆盖", u" ⒔蓝背景覆盖"},
    {u"⒕绿背景覆盖", u" ⒕绿背景覆盖"},
    {u"⒖灰背景覆盖", u" ⒖灰背景覆盖A"},
    {u"⒗黑背景覆盖", u" ⒗灰背景覆盖B"},
    {u"⒘无背景全透明", u" ⒘无背景全透明"},
}};

// The report's name of a background code; empty beyond 16.
inline QString backgroundReportName(int code)
{
    if (code < 0 || code >= int(kBackgroundNames.size()))
        return QString();
    return QString::fromUtf16(kBackgroundNames[size_t(code)].reportName);
}

#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// A value the database keeps as a word ("operator", "scroll-text"), with the operator's name for
// it ("操作员"). A table holds one entry for each value of its enum, in the enum's order.
struct StoredWord
{
    const char* key;
    const char16_t* text;
};

template <typename Enum, std::size_t N>
QString wordKey(const std::array<StoredWord, N>& words, Enum value)
{
    return QLatin1String(words[std::size_t(value)].key);
}

template <typename Enum, std::size_t N>
QString wordText(const std::array<StoredWord, N>& words, Enum value)
{
    return QString::fromUtf16(words[std::size_t(value)].text);
}

// Nothing for a word this program does not know (a newer one wrote it).
template <typename Enum, std::size_t N>
std::optional<Enum> wordValue(const std::array<StoredWord, N>& words, const QString& key)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (key == QLatin1String(words[i].key))
            return Enum(i);
    }
    return std::nullopt;
}

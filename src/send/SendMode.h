#pragma once

// The ten ways the send panel sends, in the order of the send-mode list.
enum class SendMode {
    ScrollLargeFont,
    ScrollSmallFont,
    ScrollLargeMessage,
    ScrollSmallMessage,
    ScrollShortcut,
    StaticStoredPicture,
    StaticCustomFont,
    StaticTemporaryPicture,
    StaticLargeFont,
    StaticSmallFont,
};
inline constexpr int kSendModeCount = 10;

inline bool isScrollMode(SendMode mode)
{
    return int(mode) <= int(SendMode::ScrollShortcut);
}

// Modes whose editor holds the text to send.
inline bool isTextMode(SendMode mode)
{
    switch (mode) {
    case SendMode::ScrollLargeFont:
    case SendMode::ScrollSmallFont:
    case SendMode::StaticCustomFont:
    case SendMode::StaticLargeFont:
    case SendMode::StaticSmallFont: return true;
    default: return false;
    }
}

// The file that keeps the last text sent in a text mode (savefiles/<name>.TXT); empty otherwise.
inline const char* lastTextFileOf(SendMode mode)
{
    switch (mode) {
    case SendMode::ScrollLargeFont: return "Fszk_Gdd";
    case SendMode::ScrollSmallFont: return "Fszk_Gdx";
    case SendMode::StaticLargeFont: return "Fszk_jzd";
    case SendMode::StaticSmallFont: return "Fszk_jzx";
    case SendMode::StaticCustomFont: return "Fs_User_JzChar";
    default: return "";
    }
}

// The record file a list mode shows (savefiles/<name>.TXT); empty for the others.
inline const char* recordFileOf(SendMode mode)
{
    switch (mode) {
    case SendMode::ScrollLargeMessage: return "DXD";
    case SendMode::ScrollSmallMessage: return "DXX";
    case SendMode::ScrollShortcut: return "ZhKj16";
    case SendMode::StaticStoredPicture: return "JzPic";
    default: return "";
    }
}

// The display parameters file of a static mode; empty for the others.
inline const char* staticParamFileOf(SendMode mode)
{
    switch (mode) {
    case SendMode::StaticCustomFont: return "user_char_cs.txt";
    case SendMode::StaticTemporaryPicture: return "ls_pic_cs.txt";
    case SendMode::StaticLargeFont: return "jz_zkda_cs.txt";
    case SendMode::StaticSmallFont: return "jz_zkxia_cs.txt";
    default: return "";
    }
}

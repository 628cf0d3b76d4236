// What the code under test writes to the log.
#pragma once

#include <string>
#include <string_view>

/// While it lives, the log is open, in a file of its own outside the workspace. One at a time.
struct logcapture_t {
    logcapture_t();
    ~logcapture_t();
    logcapture_t(const logcapture_t &) = delete;
    logcapture_t &operator=(const logcapture_t &) = delete;

    std::wstring folder;
    size_t taken = 0;
};

/// What was logged since the capture began or this was last called. Every '#' has become a blank.
[[nodiscard]] std::string logcapture_take(logcapture_t *capture);

[[nodiscard]] inline bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

/// How often `part` begins in the text.
[[nodiscard]] inline int count_of(std::string_view text, std::string_view part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

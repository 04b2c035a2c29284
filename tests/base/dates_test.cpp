/*
 * Checks the date helpers against written-out results, above all for text they cannot read.
 * formatDateTime and getNextDate hand such text back unchanged instead of raising an error, so
 * callers get no signal that it was not a date. reverse_date throws when the number of parts is
 * wrong.
 */
#include <gtest/gtest.h>

#include "base/dates.h"

using namespace quorvane;

TEST(Dates, FormatDateTimeReadsEveryKnownForm) {
    struct Case {
        std::string in;
        std::string with_time;
        std::string day_only;
    };
    // One-digit days, months and hours are padded on output: "7-3-2025 9:05 pm" gives 07 March and
    // 09:05 PM. A missing time counts as midnight, shown as 12:00 AM. 13:00 PM is not read,
    // because an hour with AM or PM ends at 12.
    const std::vector<Case> cases = {
        {"2025-03-07", "07 March 2025, 12:00 AM", "07 March 2025"},
        {"7-3-2025 9:05 pm", "07 March 2025, 09:05 PM", "07 March 2025"},
        {"07-03-2025 12:30 AM", "07 March 2025, 12:30 AM", "07 March 2025"},
        {"05-03-2025 14:30", "05 March 2025, 02:30 PM", "05 March 2025"},  // day first, 24-hour clock
        {"2025-12-31 23:59:59", "31 December 2025, 11:59 PM", "31 December 2025"},
        {"2025-01-02 00:00", "02 January 2025, 12:00 AM", "02 January 2025"},
        {"2025-01-02 12:15 PM", "02 January 2025, 12:15 PM", "02 January 2025"},
        {"2025-06-01t08:00:00", "01 June 2025, 08:00 AM", "01 June 2025"},
        {"15/08/2024 10:00 am", "15 August 2024, 10:00 AM", "15 August 2024"},
        {"15/08/2024 10:00", "15 August 2024, 10:00 AM", "15 August 2024"},
        {"29/02/2024", "29 February 2024, 12:00 AM", "29 February 2024"},
        {"2025-03-07   10:00", "07 March 2025, 10:00 AM", "07 March 2025"},  // a blank matches several
        {"", "", ""},
        {"not a date", "not a date", "not a date"},
        {"29/02/2025", "29/02/2025", "29/02/2025"},  // no such day
        {"2025-13-01", "2025-13-01", "2025-13-01"},
        {"25-03-07", "25-03-07", "25-03-07"},           // the year needs four digits
        {" 2025-03-07", " 2025-03-07", " 2025-03-07"},  // the whole text must match
        {"07-03-2025 13:00 PM", "07-03-2025 13:00 PM", "07-03-2025 13:00 PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDateTime(c.in), c.with_time) << c.in;
        EXPECT_EQ(formatDateTime(c.in, false), c.day_only) << c.in;
    }
}

// 2025 has no 29 February, so seven days after the 28th is 7 March; in 2024 the leap day takes one
// of them and it is 6 March. The year-first 2025-02-28 comes back as it is, though formatDateTime
// reads that form.
TEST(Dates, NextDateIsSevenDaysOnWithoutTheTime) {
    EXPECT_EQ(getNextDate("28-02-2025 11:30 PM"), "07 March 2025");
    EXPECT_EQ(getNextDate("28-02-2024 11:30 PM"), "06 March 2024");
    EXPECT_EQ(getNextDate("27-12-2025 01:00 am"), "03 January 2026");
    EXPECT_EQ(getNextDate("2025-02-28"), "2025-02-28");
    EXPECT_EQ(getNextDate(""), "");
}

// The parts are swapped without a look at what they hold, so a-b-c works. Two dashes are required,
// except that empty text comes back empty.
TEST(Dates, ReverseDateTurnsThreeParts) {
    EXPECT_EQ(reverse_date("2025-03-07"), "07-03-2025");
    EXPECT_EQ(reverse_date("a-b-c"), "c-b-a");
    EXPECT_EQ(reverse_date("--"), "--");
    EXPECT_EQ(reverse_date(""), "");
    EXPECT_THROW(reverse_date("20250307"), std::invalid_argument);
    EXPECT_THROW(reverse_date("2025-03-07-1"), std::invalid_argument);
    EXPECT_THROW(reverse_date("2025-03"), std::invalid_argument);
}

TEST(Dates, AYearIsFourPlainDigits) {
    // Texts a general date reader takes but these dates never are.
    for (const std::string text : {"+2025-03-07", "-2025-03-07", "07-03--2025", "07/03/+2025 10:00", "025-03-07",
                                   "12345-03-07", "7-3-25 9:05 pm", "2025-03-0710:00"}) {
        EXPECT_EQ(formatDateTime(text), text);
    }
    EXPECT_EQ(formatDateTime("0025-03-07", false), "07 March 0025");
}

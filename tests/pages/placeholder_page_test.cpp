/*
 * Checks that the placeholder page made for tests shows its name literally, with tags such as <b>
 * left in the text, and offers no scan.
 */
#include "support/placeholder_page.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/window_fixture.h"

namespace quorvane {
namespace {

TEST(PlaceholderPage, IsAPageThatShowsItsNameAsPlainText) {
    test::qt_app();
    test::PlaceholderPage page("<b>Backup</b>");
    EXPECT_FALSE(page.offers_scan());
    auto* label = page.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<b>Backup</b>");
}

}  // namespace
}  // namespace quorvane

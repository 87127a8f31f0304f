/*
 * Pins the exact text that report_text makes from an error's chain of links. Errors are built from
 * the inside out: a plain, located or number error comes first, and add_context puts further links
 * in front. The first link becomes the headline and the rest are listed under "Caused by:". A
 * single cause is indented by four blanks, while several are numbered from 0 and have their
 * further lines aligned behind the number.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "parser/error.hpp"

namespace zavuro {
namespace {

TEST(ErrorReport, NumberFormatTexts) {
  EXPECT_EQ(number_format_text(NumberFormatFailure::Empty),
            "cannot parse integer from empty string");
  EXPECT_EQ(number_format_text(NumberFormatFailure::InvalidDigit), "invalid digit found in string");
  EXPECT_EQ(number_format_text(NumberFormatFailure::TooLarge),
            "number too large to fit in target type");
}

TEST(ErrorReport, ErrorsWithoutCausesAreTheirDisplayText) {
  EXPECT_EQ(report_text(make_plain_error("expected class_id")), "expected class_id");

  // A located error is one link, so its position, source line and message are the whole report,
  // with no list of causes.
  QORError located = make_located_error("SELECT 1", 7, 8, "cannot select zero");
  EXPECT_EQ(report_text(located), display_text(located.links().front()));
  EXPECT_EQ(report_text(located).find("Caused by:"), std::string::npos);
  EXPECT_TRUE(report_text(located).ends_with("= cannot select zero"));
}

TEST(ErrorReport, ContextLinksAreAddedInFront) {
  // The inner call runs first, so the context added last ends up at index 0 and the original error
  // stays at the end.
  QORError error = add_context(
      "failed parsing selector",
      add_context("could not parse nested query", make_plain_error("expected department_id")));
  ASSERT_EQ(error.links().size(), 3U);
  EXPECT_EQ(error.links()[0], ErrorLink(ContextLink{"failed parsing selector"}));
  EXPECT_EQ(error.links()[1], ErrorLink(ContextLink{"could not parse nested query"}));
  EXPECT_EQ(error.links()[2], ErrorLink(PlainLink{"expected department_id"}));

  // One call yields two links: the text becomes the context and the failure kind its cause. That
  // is why a number error already has a "Caused by:" part with no add_context around it.
  QORError number =
      make_number_error("could not parse class_id into u16", NumberFormatFailure::InvalidDigit);
  ASSERT_EQ(number.links().size(), 2U);
  EXPECT_EQ(number.links()[0], ErrorLink(ContextLink{"could not parse class_id into u16"}));
  EXPECT_EQ(number.links()[1], ErrorLink(NumberFormatLink{NumberFormatFailure::InvalidDigit}));
}

TEST(ErrorReport, OneCauseIsIndentedByFourBlanks) {
  EXPECT_EQ(report_text(
                make_number_error("selection could not fit as u16", NumberFormatFailure::TooLarge)),
            "selection could not fit as u16\n"
            "\n"
            "Caused by:\n"
            "    number too large to fit in target type");

  std::string_view input = R"(SELECT $n FROM $s : "d";)";
  // Bytes 7 to 9 cover `$n`, which starts in column 8. The marker line therefore has eight blanks
  // after the bar, one as margin and seven for "SELECT ", and then two carets.
  QORError located = make_located_error(input, 7, 9, "undefined variable `$n`");
  EXPECT_EQ(report_text(add_context("failed parsing quantity", located)),
            "failed parsing quantity\n"
            "\n"
            "Caused by:\n"
            "     --> 1:8\n"
            "      |\n"
            "    1 | SELECT $n FROM $s : \"d\";\n"
            "      |" +
                std::string(8, ' ') +
                "^^\n"
                "      |\n"
                "      = undefined variable `$n`");
}

TEST(ErrorReport, SeveralCausesAreNumbered) {
  QORError error = add_context(
      "failed parsing quantity",
      make_number_error("selection could not fit as u16", NumberFormatFailure::TooLarge));
  EXPECT_EQ(report_text(error),
            "failed parsing quantity\n"
            "\n"
            "Caused by:\n"
            "    0: selection could not fit as u16\n"
            "    1: number too large to fit in target type");
}

TEST(ErrorReport, NumberedLocatedCauseContinuesWithSevenBlanks) {
  // Offsets 14 to 18 cover "QQQQ", hence column 15 and a four-wide marker whose ends are carets
  // joined by dashes. The prefix "    1: " is seven columns wide, so seven blanks keep the later
  // lines of the snippet in line with its first.
  QORError located = make_located_error("SELECT 1 FROM QQQQ 1200", 14, 18, "no such department");
  QORError error =
      add_context("failed parsing selector", add_context("could not parse nested query", located));
  EXPECT_EQ(report_text(error),
            "failed parsing selector\n"
            "\n"
            "Caused by:\n"
            "    0: could not parse nested query\n"
            "    1:  --> 1:15\n"
            "         |\n"
            "       1 | SELECT 1 FROM QQQQ 1200\n"
            "         |               ^--^\n"
            "         |\n"
            "         = no such department");
}

TEST(ErrorReport, EmptyLinesInACauseAreIndentedToo) {
  // The empty line gets the full indent as well, so the expected text has a line of four blanks
  // here and one of seven in the numbered form below.
  EXPECT_EQ(report_text(add_context("outer", make_plain_error("a\n\nb"))),
            "outer\n\nCaused by:\n    a\n    \n    b");
  EXPECT_EQ(report_text(add_context("outer", add_context("middle", make_plain_error("a\n\nb")))),
            "outer\n\nCaused by:\n    0: middle\n    1: a\n       \n       b");
}

TEST(ErrorReport, CauseNumbersAreRightAlignedInFiveColumns) {
  QORError error = make_plain_error("innermost");
  // The first round wraps "innermost" in "context 10" and the last adds "context 0", giving twelve
  // links. With "context 0" as headline, eleven causes remain, numbered 0 to 10, which is just
  // enough to reach a two-digit number.
  for (int i = 0; i < 11; ++i) {
    error = add_context("context " + std::to_string(10 - i), std::move(error));
  }
  std::string report = report_text(error);
  EXPECT_TRUE(report.starts_with("context 0\n\nCaused by:\n    0: context 1\n    1: context 2\n"))
      << report;
  EXPECT_TRUE(report.ends_with("\n    9: context 10\n   10: innermost")) << report;
}

TEST(ErrorReport, ReportsCanBeRenderedRepeatedly) {
  // Rendering must leave the error as it was, since callers may ask for the same report again.
  QORError error = add_context("failed parsing quantity",
                               make_located_error("SELECT $n", 7, 9, "undefined variable `$n`"));
  EXPECT_EQ(report_text(error), report_text(error));
}

}  // namespace
}  // namespace zavuro

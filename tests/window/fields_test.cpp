// The iteration field, its spin arrows, and the bound fields kept in step
// with the model.

#include <QLocale>
#include <QToolButton>

#include "window_fixture.h"

namespace vortelia::testing {
namespace {

// Types text into the window's number fields, clicks the spin arrows, and checks that the field
// texts, the model's limit, the arrows' position and the collected errors still agree. A table of
// typed texts drives the parameterized test, one form per row; the tests after it cover steps,
// rewrites from the model, recovery after an error, and the decimal separator. Typing in a bound
// field does not reach the model by itself, so a change of the limit overwrites it.
struct LimitCase {
  const char *typed;
  const char *fieldAfter; // nullptr: the field keeps what was typed
  float limitAfter;
  // True only when the text cannot be converted; a number out of range puts back 512 without an
  // error.
  bool error;
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by its typed text
// instead of its raw bytes.
void PrintTo(const LimitCase &c, std::ostream *os) { *os << "\"" << c.typed << "\""; }

class IterationField : public WindowTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(IterationField, TakesWholeNumbersInRangeAndPutsBackTheLimitOtherwise) {
  const LimitCase &c = GetParam();
  Type(form->txtMaxIterations, QString::fromUtf8(c.typed));
  EXPECT_EQ(form->Limit(), c.limitAfter);
  EXPECT_EQ(form->txtMaxIterations->text(), QString::fromUtf8(c.fieldAfter ? c.fieldAfter : c.typed));
  if (c.error) {
    // Comparing the whole list also proves that the error was reported exactly once.
    EXPECT_EQ(
        errors,
        QStringList{QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(c.typed))});
  } else {
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(form->UpDown1->Position(), static_cast<int>(c.limitAfter));
  }
}

// The accepted range is 1 to 32767. "$40" and "0x40" are hexadecimal, 4 * 16 = 64. A leading space
// is accepted but a trailing one is an error, and 99999999999 fails as a conversion, where 99999
// is merely out of range.
INSTANTIATE_TEST_SUITE_P(
    Texts, IterationField,
    ::testing::Values(LimitCase{"0", "512", 512, false}, LimitCase{"-5", "512", 512, false},
                      LimitCase{"40000", "512", 512, false}, LimitCase{"32767", "32767", 32767, false},
                      LimitCase{"32768", "512", 512, false}, LimitCase{"1", "1", 1, false},
                      LimitCase{" 64", "64", 64, false}, LimitCase{"+64", "64", 64, false},
                      LimitCase{"064", "64", 64, false}, LimitCase{"$40", "64", 64, false},
                      LimitCase{"0x40", "64", 64, false}, LimitCase{"99999", "512", 512, false},
                      LimitCase{"64 ", nullptr, 512, true}, LimitCase{"6,4", nullptr, 512, true},
                      LimitCase{"abc", nullptr, 512, true}, LimitCase{"", nullptr, 512, true},
                      LimitCase{"99999999999", nullptr, 512, true}));

// The selection makes the first key replace the old text; the values on the way, 1, 10, 100 and
// 1000, are all in range, so no key puts back 512.
TEST_F(WindowTest, TypingKeyByKeyRunsTheChainAtEveryKey) {
  form->txtMaxIterations->setFocus();
  form->txtMaxIterations->selectAll();
  QTest::keyClicks(form->txtMaxIterations, "1000");
  EXPECT_EQ(form->Limit(), 1000.0f);
  EXPECT_EQ(form->txtMaxIterations->text(), "1000");
  EXPECT_EQ(form->UpDown1->Position(), 1000);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, SpinArrowsStepWithinRangeAndWritePlainDigits) {
  Type(form->txtMaxIterations, "999");
  QTest::mouseClick(form->UpDown1->UpButton(), Qt::LeftButton);
  EXPECT_EQ(form->txtMaxIterations->text(), "1000");
  EXPECT_EQ(form->Limit(), 1000.0f);
  QTest::mouseClick(form->UpDown1->DownButton(), Qt::LeftButton);
  EXPECT_EQ(form->txtMaxIterations->text(), "999");

  Type(form->txtMaxIterations, "32767");
  QTest::mouseClick(form->UpDown1->UpButton(), Qt::LeftButton);
  EXPECT_EQ(form->txtMaxIterations->text(), "32767") << "no wrap at the top";
  Type(form->txtMaxIterations, "1");
  QTest::mouseClick(form->UpDown1->DownButton(), Qt::LeftButton);
  EXPECT_EQ(form->txtMaxIterations->text(), "1") << "no wrap at the bottom";

  // The field still holds 1 here: two steps up give 3, one down gives 2.
  QTest::keyClick(form->txtMaxIterations, Qt::Key_Up);
  QTest::keyClick(form->txtMaxIterations, Qt::Key_Up);
  EXPECT_EQ(form->txtMaxIterations->text(), "3");
  QTest::keyClick(form->txtMaxIterations, Qt::Key_Down);
  EXPECT_EQ(form->Limit(), 2.0f);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_FALSE(form->UpDown1->UpButton()->focusPolicy() & Qt::TabFocus) << "the arrows are no tab stop";
}

TEST_F(WindowTest, ChangingTheLimitRewritesTheBoundFieldsFromTheModel) {
  Type(form->txtXmin, "-1,5");
  Type(form->txtMaxIterations, "100");
  EXPECT_EQ(form->txtXmin->text(), "-2");

  // After a resize the model holds the defaults while the fields show the last view.
  Type(form->txtXmin, "-1");
  Press();
  form->resize(390, 350);
  QApplication::processEvents();
  EXPECT_EQ(form->txtXmin->text(), "-1");
  Type(form->txtMaxIterations, "200");
  EXPECT_EQ(form->txtXmin->text(), "-2");
}

TEST_F(WindowTest, ConversionErrorLeavesTheLimitAndTheNextChangeRunsAgain) {
  Type(form->txtMaxIterations, "abc");
  // Stops the test here on a failure, since errors[0] is read next.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(platform::DisplayedMessage(errors[0]), "'abc' is not a valid integer value.");
  Type(form->txtMaxIterations, "77");
  EXPECT_EQ(form->Limit(), 77.0f);
  EXPECT_EQ(errors.size(), 1);
}

TEST_F(WindowTest, DecimalSeparatorIsReadAgainWhenTheLocaleChanges) {
  ASSERT_EQ(form->txtXmax->text(), "1,25");
  QLocale::setDefault(QLocale::c());
  QEvent change(QEvent::LocaleChange);
  // sendEvent returns after the form has handled the event, so the default locale can be restored
  // at once; the point seen below is the separator the form kept.
  QApplication::sendEvent(form.get(), &change);
  QLocale::setDefault(QLocale::system());
  // The fields are rewritten with the new separator at the next change of the limit.
  Type(form->txtMaxIterations, "600");
  EXPECT_EQ(form->txtXmax->text(), "1.25");
  EXPECT_EQ(form->txtYmin->text(), "-1.25");
  Press();
  EXPECT_TRUE(errors.isEmpty()) << "the fields read back with the same separator";
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_TRUE(Status(1).contains('.'));
}

// Only whether the variable is set matters, not its value: unset expects the comma, set expects
// the point.
TEST(Locale, FieldsUseTheUsersDecimalSeparator) {
  const char *locale = std::getenv("VORTELIA_TEST_LOCALE");
  const bool comma = locale == nullptr;
  TestForm form;
  EXPECT_EQ(form.txtXmin->text(), "-2");
  EXPECT_EQ(form.txtXmax->text(), comma ? "1,25" : "1.25");
  EXPECT_EQ(form.txtYmin->text(), comma ? "-1,25" : "-1.25");
  EXPECT_EQ(form.txtYmax->text(), comma ? "1,25" : "1.25");
  EXPECT_EQ(form.txtMaxIterations->text(), "512");
}

} // namespace
} // namespace vortelia::testing

#include "platform/locale_separator.h"

#include <QLocale>

namespace vortelia::platform {

// The application's locale: the user's (LC_ALL, LC_NUMERIC, LANG) unless the
// program set another, which it announces with a LocaleChange event.
DecimalSeparator SystemDecimalSeparator() {
  return DecimalSeparator::FromLocaleSymbol(QLocale().decimalPoint().toStdString());
}

} // namespace vortelia::platform

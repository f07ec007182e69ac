#include "platform/locale_separator.h"

#include <QLocale>

namespace vortelia::platform {

DecimalSeparator SystemDecimalSeparator() {
  return DecimalSeparator::FromLocaleSymbol(QLocale::system().decimalPoint().toStdString());
}

} // namespace vortelia::platform

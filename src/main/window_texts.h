#pragma once
// Every text that the window's code shows to the user (the labels and the
// button captions at start-up come from the form description; the commands'
// texts and the picture's tooltip from the command table).

#include <QString>

#include "core/version.h"

namespace vortelia::texts {

inline const QString CaptionStart = QStringLiteral("Starta");
inline const QString CaptionCancel = QStringLiteral("Avbryt");

inline const QString ProductName = QStringLiteral("Vortelia");
inline const QString ProductPanel = ProductName + QStringLiteral(" v") + QString::fromUtf8(VersionShort);
inline const QString CreditLine = QStringLiteral("Skapad av Vortelias utvecklare");
inline const QString AboutText = CreditLine + QStringLiteral("\nF\u00f6rdjupningsuppgift i Matematik E");

inline const QString StartScreen = QStringLiteral("Tryck p\u00e5 starta f\u00f6r att b\u00f6rja!");

// The status bar: the picture's size, and the state of the render.
inline QString PictureSize(int width, int height) {
  return QStringLiteral("Mandelbrot %1 x %2").arg(width).arg(height);
}
// The same in the deep model.
inline QString DeepPictureSize(int width, int height) {
  return QStringLiteral("Djup %1 x %2").arg(width).arg(height);
}
// Added to the window's title in the deep model.
inline const QString DeepTitleSuffix = QStringLiteral(" (djup)");
inline const QString StatusWorking = QStringLiteral("Arbetar... ");
inline const QString StatusCancelled = QStringLiteral("Avbruten.");
inline QString StatusDone(const QString &seconds) {
  return QStringLiteral("Uppritad p\u00e5 ") + seconds + QStringLiteral(" s   ");
}
// A notch of the wheel or a zoom key that would leave the view as it is, or
// lose an axis or leave the range the engine computes.
inline const QString CannotZoomIn = QStringLiteral("Det g\u00e5r inte att zooma in l\u00e4ngre.");
inline const QString CannotZoomOut = QStringLiteral("Det g\u00e5r inte att zooma ut l\u00e4ngre.");
// A notch into a view whose neighbouring pixels would share a point in single precision.
inline const QString SingleTooShallow =
    QStringLiteral("Enkel precision r\u00e4cker inte; Ctrl+D: djup zoom.");
// A deep render computing its reference orbit, `percent` done.
inline QString StatusOrbit(int percent) { return QStringLiteral("Referensbana \u2026 %1 %").arg(percent); }
// After the first picture in the single model drawn from a deep view: what the switch changed.
inline const QString RoundedToSingle = QStringLiteral("Vyn avrundad till enkel precision.");
inline QString LimitLowered(int limit) {
  return QStringLiteral("Iterationerna s\u00e4nkta till %1 (enkel precision).").arg(limit);
}
inline QString RoundedAndLimitLowered(int limit) {
  return QStringLiteral("Vyn avrundad, iterationerna s\u00e4nkta till %1.").arg(limit);
}

// The help window (F1).
inline const QString HelpTitle = QStringLiteral("Hj\u00e4lp f\u00f6r Vortelia");
inline const QString HelpListName = QStringLiteral("Tangenter och mus\u00e5tg\u00e4rder");
inline const QString HelpHowHeading = QStringLiteral("Tangent eller mus");
inline const QString HelpWhatHeading = QStringLiteral("Vad den g\u00f6r");
inline const QString HelpSavedPictures = QStringLiteral(
    "En sparad bild b\u00e4r sin vy: vortelia-render --view bild.png -o ny.png ritar den igen, "
    "pixel f\u00f6r pixel.");
inline const QString HelpClose = QStringLiteral("St\u00e4ng");

} // namespace vortelia::texts

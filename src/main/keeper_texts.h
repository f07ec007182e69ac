/*
 * Supplies the Swedish messages for saving, copying and opening pictures: constants where the
 * wording is fixed, functions where a path, key or value is filled in. SaveReason turns an errno
 * value into a phrase that fits the reason place of CannotSave. Letters outside ASCII are written
 * as escapes, so the texts do not depend on the encoding the source is read in.
 */
#pragma once
// The texts of the view history and of saved pictures (status bar, dialogs,
// error boxes).

#include <QString>

#include <cerrno>

namespace vortelia::texts {

inline const QString NoPictureToSave = QStringLiteral("Ingen f\u00e4rdig bild att spara.");
inline const QString NoPictureToCopy = QStringLiteral("Ingen f\u00e4rdig bild att kopiera.");
inline const QString WaitForPicture = QStringLiteral("V\u00e4nta tills bilden \u00e4r f\u00e4rdig.");
// The single model's render reads the limit anew for each row, so a change halfway can leave rows
// of two limits in one picture.
inline const QString MixedPicture = QStringLiteral("Gr\u00e4nsen \u00e4ndrades under ritningen; rita om.");
inline const QString PictureCopied = QStringLiteral("Bilden \u00e4r kopierad.");
inline QString PictureSaved(const QString &name) { return QStringLiteral("Sparad: %1").arg(name); }

inline const QString SaveTitle = QStringLiteral("Spara bild");
inline const QString OpenTitle = QStringLiteral("\u00d6ppna bild");
// Qt's file dialog takes its name pattern from the parentheses, so a new wording must keep them.
inline const QString PngFilter = QStringLiteral("PNG-bilder (*.png)");
inline const QString SuggestedName = QStringLiteral("vortelia.png");

// Error boxes: the file, then what is wrong with it.
inline QString CannotSave(const QString &path, const QString &reason) {
  // Both places are filled in one call: with chained calls a path such as "a%2.png" would take the
  // reason into its own name.
  return QStringLiteral("Bilden kunde inte sparas som \"%1\": %2").arg(path, reason);
}
// Why a save failed: the reasons a save meets in Swedish (the system's own
// messages are English), any other in the system's words, `systemText`.
inline QString SaveReason(int error, const QString &systemText) {
  // The value must be an errno code. ENOENT is worded as a missing folder because a save may
  // create the file itself, but not the folder it goes into.
  switch (error) {
  case ENOSPC: return QStringLiteral("det finns inget ledigt utrymme p\u00e5 enheten");
  case EDQUOT: return QStringLiteral("diskkvoten \u00e4r slut");
  case EROFS: return QStringLiteral("filsystemet \u00e4r skrivskyddat");
  case EACCES:
  case EPERM: return QStringLiteral("\u00e5tkomst nekad");
  case ENOENT:
  case ENOTDIR: return QStringLiteral("mappen finns inte");
  case ENAMETOOLONG: return QStringLiteral("namnet \u00e4r f\u00f6r l\u00e5ngt");
  default: return systemText;
  }
}
inline QString CannotRead(const QString &path, const QString &reason) {
  return QStringLiteral("Filen \"%1\" kunde inte l\u00e4sas: %2").arg(path, reason);
}
inline QString NotPng(const QString &path) {
  return QStringLiteral("Filen \"%1\" \u00e4r ingen PNG-bild.").arg(path);
}
inline QString Damaged(const QString &path) {
  return QStringLiteral("Filen \"%1\" \u00e4r skadad eller ofullst\u00e4ndig.").arg(path);
}
inline QString NoView(const QString &path) {
  return QStringLiteral("Filen \"%1\" \u00e4r ingen bild fr\u00e5n Vortelia: vyn saknas.").arg(path);
}
inline QString MissingValue(const QString &path, const QString &key) {
  return QStringLiteral("Filen \"%1\" saknar v\u00e4rdet \"%2\".").arg(path, key);
}
inline QString BadValue(const QString &path, const QString &key, const QString &value) {
  return QStringLiteral("Filen \"%1\" har ett felaktigt v\u00e4rde i \"%2\": \"%3\".").arg(path, key, value);
}
// Unlike BadValue, this is worded for a value that lies beyond its limits, not for one that is
// malformed.
inline QString OutOfRange(const QString &path, const QString &key, const QString &value) {
  return QStringLiteral("Filen \"%1\" har ett v\u00e4rde utanf\u00f6r gr\u00e4nserna i \"%2\": \"%3\".")
      .arg(path, key, value);
}
inline QString SizeMismatch(const QString &path, const QString &value) {
  return QStringLiteral("Filen \"%1\": storleken \"%2\" st\u00e4mmer inte med bildens.").arg(path, value);
}

} // namespace vortelia::texts

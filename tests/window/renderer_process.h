#pragma once
// vortelia-render run in a process of its own, to compare the window with.

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.h"

namespace vortelia::testing {

// The renderer run with `arguments`, given a minute.
inline ProgramOutcome RunRenderer(const QStringList &arguments) {
  std::vector<std::string> words;
  for (const QString &argument : arguments)
    words.push_back(argument.toStdString());
  return RunProgram({.Path = VORTELIA_RENDER_PATH, .Arguments = words, .Timeout = std::chrono::minutes(1)});
}

// What the renderer writes to standard output, expected to succeed.
inline QByteArray RendererOutput(const QStringList &arguments) {
  const ProgramOutcome outcome = RunRenderer(arguments);
  EXPECT_FALSE(outcome.TimedOut);
  EXPECT_EQ(outcome.Status, 0) << outcome.Err;
  return QByteArray::fromStdString(outcome.Out);
}

// The picture that the renderer draws with `arguments`.
inline QImage RendererPicture(const QStringList &arguments) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(RendererOutput(arguments + QStringList{"-o", "-"}), "PPM"));
  return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace vortelia::testing

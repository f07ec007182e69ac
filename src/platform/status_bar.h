#pragma once
// A status bar of fixed-width panels with lowered edges, each with its own
// text alignment; the last panel reaches the right end, under a size grip.
// Its accessible name is the panels' texts, and each change of a panel's text
// is announced to assistive technology.

#include <QString>
#include <QWidget>

#include <vector>

class QSizeGrip;

namespace vortelia::platform {

enum class PanelBevel { Lowered, None };

struct StatusPanel {
  QString Text;
  int Width = 50;
  Qt::Alignment Alignment = Qt::AlignLeft;
  PanelBevel Bevel = PanelBevel::Lowered;
  // How a text too wide for the panel is shortened; none: it is clipped.
  Qt::TextElideMode Elide = Qt::ElideNone;
};

class StatusBar : public QWidget {
  Q_OBJECT
public:
  explicit StatusBar(QWidget *parent = nullptr);

  void SetPanels(std::vector<StatusPanel> panels);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  const StatusPanel &Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
  // A text too wide for its panel is clipped, unless `elide` shortens it.
  void SetPanelText(int index, const QString &text, Qt::TextElideMode elide = Qt::ElideNone);
  void SetPanelWidth(int index, int width);
  // Where a panel is drawn: the last one always reaches the right end.
  QRect PanelRect(int index) const;
  // Where a panel's text is drawn, inside its edge.
  QRect PanelTextRect(int index) const;
  // A panel's text as it is drawn: whole when it fits or is clipped, else
  // shortened as its text asked (a long file name keeps its start and its end).
  QString ShownText(int index) const;
  QSizeGrip *SizeGrip() const { return grip_; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  std::vector<StatusPanel> panels_;
  QSizeGrip *grip_;
};

} // namespace vortelia::platform

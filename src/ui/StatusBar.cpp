/*
 * Fills a status bar with a stretching plain-text message label and a sunken clock label kept at
 * the right. A timer owned by the clock label updates it every second and goes away when that
 * label is destroyed.
 */
#include "StatusBar.h"

#include <QLabel>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include "QtBridge.h"

namespace kx {

struct StatusBar::Impl {
  QStatusBar* bar;
  QLabel* message;
  QLabel* clock;
};

namespace {
void ShowTime(QLabel* clock) { clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); }
}  // namespace

// Impl only holds pointers to the widgets, and the labels are children of the bar, so destroying
// StatusBar leaves them in the bar.
StatusBar::StatusBar(QStatusBar* bar) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.bar = bar;
  d.message = new QLabel(bar);
  d.message->setTextFormat(Qt::PlainText);
  d.clock = new QLabel(bar);
  d.clock->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bar->addWidget(d.message, 1);
  bar->addPermanentWidget(d.clock);
  auto* tick = new QTimer(d.clock);
  QObject::connect(tick, &QTimer::timeout, d.clock, [clock = d.clock] { ShowTime(clock); });
  tick->start(1000);
  // The clock is filled once now so it is not blank during the first second.
  ShowTime(d.clock);
}

StatusBar::~StatusBar() = default;

void StatusBar::SetMessage(const std::string& text) { impl_->message->setText(ToQt(text)); }

std::string StatusBar::Message() const { return FromQt(impl_->message->text()); }

std::string StatusBar::ClockText() const { return FromQt(impl_->clock->text()); }

QStatusBar* StatusBar::Widget() const { return impl_->bar; }

}  // namespace kx

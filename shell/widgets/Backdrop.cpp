#include "shell/widgets/Backdrop.h"

#include <QEvent>
#include <QWidget>

namespace {

class BackdropFollower : public QObject {
 public:
  BackdropFollower(QWidget* page, QWidget* backdrop) : QObject(page), page_(page), backdrop_(backdrop) {
    // The backdrop starts hidden: a page hidden before the window is first
    // shown gets no hide event.
    page->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == page_) {
      switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
          Sync();
          break;
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Sync() {
    if (!page_->isHidden()) {
      backdrop_->show();
      backdrop_->stackUnder(page_);
    } else {
      backdrop_->hide();
    }
  }

  QWidget* page_;
  QWidget* backdrop_;
};

}  // namespace

void AttachBackdrop(QWidget* page, const QRect& area, const QColor& color) {
  if (page == nullptr || page->parentWidget() == nullptr) return;
  auto* backdrop = new QWidget(page->parentWidget());
  backdrop->setGeometry(area);
  backdrop->setAutoFillBackground(true);
  QPalette palette = backdrop->palette();
  palette.setColor(QPalette::Window, color);
  backdrop->setPalette(palette);
  // Clicks on the backdrop go nowhere: the page below must not react.
  backdrop->setAttribute(Qt::WA_NoMousePropagation);
  backdrop->hide();
  new BackdropFollower(page, backdrop);
}

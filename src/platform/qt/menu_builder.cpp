/*
 * Turns a menu table into Qt actions and menus owned by the window and records each one by object
 * name. Later rows, SameAs links and tool buttons look up what was built before them by that name.
 * Build makes the pop-ups first, then reads the table rows in order, so each parent and SameAs
 * target must come earlier in the table. Tool buttons follow their target item through signal
 * connections.
 */
#include "platform/qt/menu_builder.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <string_view>

namespace kelvra {

QAction* TMenuSet::Item(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

QMenu* TMenuSet::Menu(const std::string& name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void TMenuSet::Build(QMainWindow& window, std::span<const TMenuItemDef> table,
                     std::initializer_list<const char*> popups) {
  for (const char* popup : popups) {
    auto* m = new QMenu(&window);
    m->setObjectName(popup);
    menus_[popup] = m;
  }
  for (const TMenuItemDef& d : table) {
    const bool onBar = std::string_view(d.Parent) == kMainMenu;
    QMenu* parentMenu = onBar ? nullptr : Menu(d.Parent);
    const QString caption = QString::fromUtf8(d.Caption);
    QAction* a = nullptr;
    switch (d.Kind) {
      case TMenuKind::Separator:
        // addSeparator returns the separator's action, so it too gets a name and an entry in
        // items_.
        a = parentMenu->addSeparator();
        break;
      case TMenuKind::Submenu: {
        auto* m = new QMenu(caption, &window);
        m->setObjectName(d.Name);
        menus_[d.Name] = m;
        a = m->menuAction();
        if (onBar)
          window.menuBar()->addMenu(m);
        else
          parentMenu->addMenu(m);
        break;
      }
      case TMenuKind::Item:
      case TMenuKind::Check:
        a = new QAction(caption, &window);
        a->setCheckable(d.Kind == TMenuKind::Check);
        if (onBar)
          window.menuBar()->addAction(a);
        else
          parentMenu->addAction(a);
        if (*d.ShortCut) {
          a->setShortcut(QKeySequence(QString::fromLatin1(d.ShortCut), QKeySequence::PortableText));
          window.addAction(a);
        }
        break;
    }
    a->setObjectName(d.Name);
    a->setEnabled(d.EnabledNow);
    items_[d.Name] = a;

    // A SameAs that names an item not built yet finds no target, and the row is left unlinked.
    if (QAction* target = *d.SameAs ? Item(d.SameAs) : nullptr) {
      // Triggering the alias triggers the target, so only the target's handlers run the command.
      QObject::connect(a, &QAction::triggered, target, [target] { target->trigger(); });
      if (target->isCheckable()) {
        // The alias copies the current check mark and then follows the target's toggled signal; a
        // click on the alias reaches the target through trigger(), which toggles the target and
        // echoes back.
        a->setChecked(target->isChecked());
        QObject::connect(target, &QAction::toggled, a, &QAction::setChecked);
      }
    }
  }
}

QAction* TMenuSet::AddToolButton(QToolBar& bar, const char* name, const QString& caption, const QString& hint,
                                 const QIcon& icon, const char* runs) {
  auto* a = new QAction(icon, caption, &bar);
  a->setObjectName(name);
  a->setToolTip(hint);
  a->setProperty("runs", QString::fromLatin1(runs));
  QAction* target = *runs ? Item(runs) : nullptr;
  // The button starts disabled when runs is empty or names no item yet.
  a->setEnabled(target && target->isEnabled());
  if (target) {
    a->setCheckable(target->isCheckable());
    a->setChecked(target->isChecked());
    QObject::connect(a, &QAction::triggered, target, [target] { target->trigger(); });
    QObject::connect(target, &QAction::toggled, a, &QAction::setChecked);
    // changed fires on any property change of the target; the button re-reads only the enabled
    // state.
    QObject::connect(target, &QAction::changed, a, [a, target] { a->setEnabled(target->isEnabled()); });
  }
  bar.addAction(a);
  // map's operator[] overwrites any earlier entry of the same name.
  items_[name] = a;
  return a;
}

}  // namespace kelvra

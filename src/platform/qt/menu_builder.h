// Builds a window's menus from its menu table, and tool buttons that run menu items.
#pragma once

#include <initializer_list>
#include <map>
#include <span>
#include <string>

#include "platform/menu_table.h"

class QAction;
class QIcon;
class QMainWindow;
class QMenu;
class QString;
class QToolBar;

namespace kelvra {

class TMenuSet {
 public:
  // Items, menus and tool buttons by object name (nullptr when unknown).
  QAction* Item(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;

  // Makes the pop-up menus named in popups, then every item of the table, in order.
  // Items with a key are also added to the window, so keys work with the menu bar hidden.
  void Build(QMainWindow& window, std::span<const TMenuItemDef> table, std::initializer_list<const char*> popups);

  // A tool button that runs the item `runs` (kept in its "runs" property) and follows its
  // enabled and checked state. Without an item it starts disabled: whoever gives it a
  // command enables it.
  QAction* AddToolButton(QToolBar& bar, const char* name, const QString& caption, const QString& hint,
                         const QIcon& icon, const char* runs);

  void AddMenu(const std::string& name, QMenu* menu) { menus_[name] = menu; }

 private:
  std::map<std::string, QAction*> items_;
  std::map<std::string, QMenu*> menus_;
};

}  // namespace kelvra

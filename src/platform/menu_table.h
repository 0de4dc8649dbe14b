// A window's menus as data: each item's object name, caption, parent, shortcut and
// whether its command exists yet. Windows build their menus from such a table, and
// docs list the disabled items from it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace kelvra {

enum class TMenuKind { Item, Check, Submenu, Separator };

struct TMenuItemDef {
  const char* Name;      // object name; separators are N1, N2, ...
  const char* Caption;   // with its & accelerator
  const char* Parent;    // kMainMenu, a pop-up menu's name or a submenu's name
  const char* ShortCut;  // in Qt's portable key text ("Ctrl+Shift+C", "PgDown"); "" for none
  bool EnabledNow;       // false: the command comes with later work
  TMenuKind Kind = TMenuKind::Item;
  // An item that stands for another item of the table shares its command (and its
  // check mark): the name of that item, or "" for an item with its own command.
  const char* SameAs = "";
};

// The parent of the items on the menu bar.
inline constexpr const char* kMainMenu = "MainMenu";

inline const TMenuItemDef* FindMenuItem(std::span<const TMenuItemDef> table, std::string_view name) {
  for (const auto& d : table)
    if (name == d.Name) return &d;
  return nullptr;
}

}  // namespace kelvra

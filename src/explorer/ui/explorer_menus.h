// The explorer window's main menu as data.
// The window builds its menus from it; items whose command comes with the listing
// itself are there and disabled.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/menu_table.h"

namespace kelvra {

// The top menus that the viewer's activation switches off while it is in front.
inline constexpr const char* kExplorerSwitchedMenus[] = {"mnuFile", "mnuEdit", "mnuView", "mnuTools"};

// Parents come before their children, and items appear in menu order.
std::span<const TMenuItemDef> ExplorerMenuItems();
const TMenuItemDef* FindExplorerMenuItem(std::string_view name);

// The items of the tool buttons' drop-down menus: the view styles and the slides commands.
std::span<const char* const> ExplorerViewMenuItems();
std::span<const char* const> ExplorerSlideMenuItems();

}  // namespace kelvra

/* Menus: menu bars, popups, the system menu and TrackPopupMenu. */
#pragma once

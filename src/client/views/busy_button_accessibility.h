#pragma once

namespace mirvane {

// Qt Quick 6.4 reports no item as disabled to assistive technology. The design system's
// text buttons (the items with a "busy" flag) get an interface of their own instead of the
// generic one: the same role, name, description, place and actions, with the disabled state
// while the button is disabled or busy (a busy button takes no presses).
// Install after Qt Quick is loaded (after a component importing it compiled) and before the
// buttons are created: interfaces are made once per item and kept.
void installBusyButtonAccessibility();

} // namespace mirvane
